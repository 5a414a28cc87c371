/*
 * Writes and reads files through POSIX calls so links are not followed: writeBeside creates a
 * hidden, randomly named file in the target's folder, writes and flushes it; moveIntoPlace renames
 * it over the target and flushes the folder; writeFileSafely chains the two. readFileSafely checks
 * for a regular file before reading. Failures become UserError worded through systemErrorText.
 */
#include "documents/file_writing.h"

#include "core/errors.h"
#include "core/storage.h"
#include "documents/document_messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using document_messages::kNotFollowed;
using document_messages::kNotRegular;

QString native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Closes a descriptor when it goes out of scope.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

[[noreturn]] void failWrite(const QString& path, int error) {
    throw UserError(fileWriteError(path, systemErrorText(error)));
}

// Flushes a folder, so that a file moved into it stays there after a power cut.
void syncFolder(const QString& folder) {
    Descriptor dir{::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd >= 0)
        ::fsync(dir.fd);
}

} // namespace

QString systemErrorText(int error) {
    const QString cause = fileErrorCause(error);
    return cause.isEmpty() ? QString::fromLocal8Bit(std::strerror(error)) : cause;
}

QString fileWriteError(const QString& path, const QString& reason) {
    return document_messages::fileNotWritten(native(path), reason);
}

void requireRegularOrNew(const QString& path) {
    struct stat info {};
    // Any lstat failure, such as nothing at the path, lets the path pass as new.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return;
    if (S_ISLNK(info.st_mode))
        throw UserError(kNotFollowed.arg(native(path)));
    if (!S_ISREG(info.st_mode))
        throw UserError(kNotRegular.arg(native(path)));
}

void requireTargetOutside(const QString& path, const QString& dataPath) {
    requireRegularOrNew(path);
    const QString folder = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    const QString data = QFileInfo(dataPath).canonicalFilePath();
    // canonicalFilePath is empty when the folder does not exist; an empty data path skips the
    // inside check, and the added slash keeps a sibling such as data2 from counting as inside
    // data.
    if (folder.isEmpty())
        throw UserError(document_messages::noFolder(native(QFileInfo(path).absolutePath())));
    if (!data.isEmpty() && (folder == data || folder.startsWith(data + '/')))
        throw UserError(document_messages::fileInDataFolder(native(path)));
}

QString writeBeside(const QString& path, const QByteArray& bytes) {
    requireRegularOrNew(path);
    const QFileInfo target(path);
    QString written;
    Descriptor file;
    // Names take the form .name.<random base 36>.new beside the target; O_EXCL makes a clash fail
    // with EEXIST and draw a new name, up to twelve tries (attempt 0 to 11) before giving up.
    for (int attempt = 0; file.fd < 0; ++attempt) {
        written = target.absolutePath() + "/." + target.fileName() + '.' +
                  QString::number(QRandomGenerator::global()->generate(), 36) + ".new";
        file.fd = ::open(QFile::encodeName(written).constData(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPersonalFileMode);
        if (file.fd < 0 && (errno != EEXIST || attempt > 10))
            failWrite(path, errno);
    }
    const QByteArray name = QFile::encodeName(written);
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(file.fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes would leave done unchanged and loop forever, so it is reported as
        // a full disk; the partial file is unlinked before throwing.
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            ::unlink(name.constData());
            failWrite(path, error);
        }
        done += n;
    }
    // std::exchange clears fd so the Descriptor does not close it again; a failed flush or close
    // also discards the written file.
    if (::fsync(file.fd) != 0 || ::close(std::exchange(file.fd, -1)) != 0) {
        const int error = errno;
        ::unlink(name.constData());
        failWrite(path, error);
    }
    return written;
}

void moveIntoPlace(const QString& written, const QString& path) {
    if (::rename(QFile::encodeName(written).constData(), QFile::encodeName(path).constData()) != 0) {
        const int error = errno;
        ::unlink(QFile::encodeName(written).constData());
        failWrite(path, error);
    }
    syncFolder(QFileInfo(path).absolutePath());
}

void writeFileSafely(const QString& path, const QByteArray& bytes) {
    moveIntoPlace(writeBeside(path, bytes), path);
}

QByteArray readFileSafely(const QString& path, bool* exists) {
    if (exists)
        *exists = false;
    Descriptor file{::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
    if (file.fd < 0) {
        if (errno == ENOENT)
            return {};
        // O_NOFOLLOW fails on a link, so requireRegularOrNew is asked first for the precise
        // refusal before the general read error.
        requireRegularOrNew(path);
        throw UserError(document_messages::fileNotRead(native(path), systemErrorText(errno)));
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode))
        throw UserError(kNotRegular.arg(native(path)));
    QByteArray bytes;
    // The buffer starts at the file's size and grows by 64 KiB whenever it fills; for a 100-byte
    // file the first read fills 100, the buffer grows to 65636, the next read returns 0 and it is
    // cut back to 100.
    bytes.resize(qsizetype(info.st_size));
    qsizetype done = 0;
    for (;;) {
        if (done == bytes.size())
            bytes.resize(done + 65536);
        const ssize_t n = ::read(file.fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw UserError(document_messages::fileNotRead(native(path), systemErrorText(errno)));
        if (n == 0)
            break;
        done += n;
    }
    bytes.resize(done);
    if (exists)
        *exists = true;
    return bytes;
}
