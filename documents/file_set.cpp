/*
 * Puts the journal scheme into practice: replaceTogether locks the journal's folder, finishes any
 * journal left over, writes each new file beside its place, records written and target paths in a
 * journal written whole, then carries that journal out. finishReplacement only locks and carries
 * out. Carrying out moves each listed file that still stands and removes the journal last, so a
 * stop midway is completed by the next run.
 */
#include "documents/file_set.h"

#include "core/errors.h"
#include "documents/document_messages.h"
#include "documents/file_writing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace file_set {
namespace {

// Holds an exclusive lock on a folder while it lives, so that two programs do not
// replace the same files at once.
class FolderLock {
public:
    explicit FolderLock(const QString& folder)
        : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        // flock waits while another process holds the lock; a failed open or lock throws naming
        // the folder and errno's cause.
        if (m_fd < 0 || ::flock(m_fd, LOCK_EX) != 0)
            throw UserError(
                document_messages::folderNotLocked(QDir::toNativeSeparators(folder), systemErrorText(errno)));
    }
    ~FolderLock() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int m_fd;
};

bool isRegularFile(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

void carryOut(const QString& journal) {
    bool exists = false;
    const QByteArray text = readFileSafely(journal, &exists);
    if (!exists)
        return;
    const QJsonArray moves = QJsonDocument::fromJson(text).object().value("moves").toArray();
    // A journal that exists but yields no moves, unparsable JSON included, is reported as damaged
    // and left in place.
    if (moves.isEmpty())
        throw UserError(document_messages::journalDamaged(QDir::toNativeSeparators(journal)));
    for (const QJsonValue& move : moves) {
        const QString written = move.toObject().value("written").toString();
        const QString place = move.toObject().value("place").toString();
        // Moved already when the stop came later.
        if (isRegularFile(written))
            moveIntoPlace(written, place);
    }
    if (!QFile::remove(journal))
        throw UserError(document_messages::journalNotRemoved(QDir::toNativeSeparators(journal)));
}

} // namespace

void finishReplacement(const QString& journal) {
    const QString folder = QFileInfo(journal).absolutePath();
    // Without the folder there can be no journal, and returning here avoids failing to open it for
    // the lock.
    if (!QFileInfo(folder).isDir())
        return;
    FolderLock lock(folder);
    carryOut(journal);
}

void replaceTogether(const QString& journal, const QList<QPair<QString, QByteArray>>& files) {
    FolderLock lock(QFileInfo(journal).absolutePath());
    carryOut(journal);
    QStringList written;
    QJsonArray moves;
    try {
        for (const auto& [place, bytes] : files) {
            written << writeBeside(place, bytes);
            moves.append(QJsonObject{{"written", QFileInfo(written.last()).absoluteFilePath()},
                                     {"place", QFileInfo(place).absoluteFilePath()}});
        }
        writeFileSafely(journal, QJsonDocument(QJsonObject{{"moves", moves}}).toJson());
    } catch (const UserError&) {
        for (const QString& file : written)
            QFile::remove(file);
        throw;
    }
    carryOut(journal);
}

} // namespace file_set
