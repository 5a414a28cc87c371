#include "documents/archive.h"

#include "core/codec.h"
#include "core/errors.h"
#include "core/schema.h"
#include "core/storage.h"
#include "documents/document_messages.h"
#include "documents/field_text.h"
#include "documents/file_writing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <optional>

namespace archive {
namespace {

const QString kLineEnd = QStringLiteral("\r\n");

// The fields of an item line, in their order.
const char* const kItemFields[] = {"Nom",  "F_to",     "I_to",   "O_to",     "Iso",    "To_str",
                                   "Ind",  "Ind_name", "Obl_to", "Raion_to", "Gor_to", "Ul_to",
                                   "K_to", "Dom_to",   "Kv_to",  "N_tpo",    "Tip",    "Uved",
                                   "Mkat", "Otpr",     "Vruch",  "Mas",      "Cena",   "Summa"};

// The values of the query's current row as one line of fields.
QString line(const QSqlQuery& query, const std::vector<schema::FieldType>& types) {
    QString text;
    for (size_t k = 0; k < types.size(); ++k) {
        if (k > 0)
            text += u';';
        appendFieldText(text, query.value(int(k)), types[k]);
    }
    return text + kLineEnd;
}

} // namespace

QString archiveFolder(const QString& dataPath) {
    return QDir(dataPath).filePath("Archive");
}

QString archiveFileName(const QDate& day) {
    return day.toString("dd.MM.yyyy") + ".csv";
}

namespace {

// The rows an archive holds, so that exactly those are deleted.
struct Written {
    QVariantList lists;        // rowids of the lists
    std::vector<qint64> items; // I_nom of the items
};

// The pending file of an archiving: ".<day file>.<journal number>.pending".
const QRegularExpression kPendingName(R"(^\.(.+\.csv)\.(\d+)\.pending$)");

QString pendingName(const QString& dayFile, qint64 journal) {
    return '.' + dayFile + '.' + QString::number(journal) + ".pending";
}

qint64 journalNumber(Storage& storage) {
    return storage.scalar("PRAGMA Dept.user_version").toLongLong();
}

// Every 1,000 items the progress is told how far the composing is.
constexpr qint64 kItemsBetweenReports = 1000;

// The archive's lines, or nothing when progress stopped the composing.
std::optional<QByteArray> compose(Storage& storage, Written* written, const Progress& progress) {
    using enum schema::FieldType;
    const std::vector<schema::FieldType> listTypes = {Long, Date, Number, Long, Long, Long};
    const schema::Table& items = schema::table(schema::Alias::Dept, u"Spo");
    std::vector<schema::FieldType> itemTypes;
    QStringList itemFields;
    for (const char* name : kItemFields) {
        itemTypes.push_back(items.field(QString(name))->type);
        itemFields << name;
    }
    // The row identity comes last, after the fields of the line.
    const QString itemsOfList =
        "SELECT " + itemFields.join(", ") + ", I_nom FROM Dept.Spo WHERE List = ? ORDER BY I_nom";
    const int itemId = int(itemTypes.size());

    const qint64 total =
        progress ? storage.scalar("SELECT COUNT(*) FROM Dept.Spo WHERE List IN (SELECT List FROM Dept.List)")
                       .toLongLong()
                 : 0;
    qint64 done = 0;
    QByteArray out;
    QSqlQuery lists =
        storage.exec("SELECT l.List, l.Date, l.Amount, "
                     "(SELECT COUNT(*) FROM Dept.Spo s WHERE s.List = l.List), l.Pr, l.N_po, l.rowid "
                     "FROM Dept.List l ORDER BY l.List, l.UNN");
    while (lists.next()) {
        out += codec::toWin1251(line(lists, listTypes));
        if (written)
            written->lists << lists.value(6);
        QSqlQuery q = storage.exec(itemsOfList, {lists.value(0)});
        while (q.next()) {
            out += codec::toWin1251(line(q, itemTypes));
            if (written)
                written->items.push_back(q.value(itemId).toLongLong());
            if (progress && ++done % kItemsBetweenReports == 0 && !progress(done, total))
                return std::nullopt;
        }
    }
    return out;
}

// Refuses to archive from a store that fails its quick check: what it would read
// and delete could not be trusted.
void requireSoundStore(Storage& storage, const QString& dataPath) {
    QStringList problems;
    QSqlQuery check = storage.exec("PRAGMA Dept.quick_check(10)");
    while (check.next())
        if (check.value(0).toString() != "ok")
            problems << check.value(0).toString();
    if (!problems.isEmpty())
        throw UserError(
            document_messages::archiveDatabaseDamaged(QDir::toNativeSeparators(QDir(dataPath).filePath(
                                                          "work/" + schema::fileName(schema::Alias::Dept))),
                                                      problems.join("; ")));
}

// Deletes exactly the rows that were written; throws unless each one went.
void deleteWritten(Storage& storage, const Written& written) {
    storage.exec("CREATE TEMP TABLE IF NOT EXISTS tv_archived (I_nom INTEGER PRIMARY KEY)");
    storage.exec("DELETE FROM temp.tv_archived");
    QSqlQuery add(storage.db());
    add.prepare("INSERT INTO temp.tv_archived (I_nom) VALUES (?)");
    for (qint64 id : written.items) {
        add.bindValue(0, id);
        if (!add.exec())
            throw UserError(storage.errorMessage(add.lastError()));
    }
    QSqlQuery items =
        storage.exec("DELETE FROM Dept.Spo WHERE I_nom IN (SELECT I_nom FROM temp.tv_archived)");
    qsizetype deleted = items.numRowsAffected();
    for (const QVariant& rowId : written.lists)
        deleted += storage.exec("DELETE FROM Dept.List WHERE rowid = ?", {rowId}).numRowsAffected();
    storage.exec("DELETE FROM temp.tv_archived");
    if (deleted != qsizetype(written.items.size()) + written.lists.size())
        throw UserError(document_messages::kArchiveDeletedOtherRows);
}

} // namespace

QByteArray composeArchive(Storage& storage) {
    return *compose(storage, nullptr, {});
}

void finishPending(Storage& storage, const QString& dataPath) {
    const QDir folder(archiveFolder(dataPath));
    QStringList pending = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    pending.removeIf([](const QString& name) { return !kPendingName.match(name).hasMatch(); });
    if (pending.isEmpty())
        return;
    // Under the write lock: an archiving under way elsewhere is not mistaken for a stopped one.
    Storage::Transaction transaction(storage);
    const qint64 committed = journalNumber(storage);
    for (const QString& name : pending) {
        const QRegularExpressionMatch m = kPendingName.match(name);
        const QString path = folder.filePath(name);
        if (!QFileInfo::exists(path))
            continue;
        requireRegularOrNew(path);
        if (m.captured(2).toLongLong() <= committed)
            moveIntoPlace(path, folder.filePath(m.captured(1)));
        else if (!QFile::remove(path))
            throw UserError(document_messages::pendingArchiveNotRemoved(QDir::toNativeSeparators(path)));
    }
    transaction.commit();
}

QString archiveAndClear(Storage& storage, const QString& dataPath, const QDate& today,
                        const Progress& progress) {
    const QString folder = archiveFolder(dataPath);
    if (!QDir().mkpath(folder))
        throw UserError(document_messages::archiveFolderNotCreated(QDir::toNativeSeparators(folder)));
    const QString path = QDir(folder).filePath(archiveFileName(today));

    QString pending;
    try {
        Storage::Transaction transaction(storage);
        finishPending(storage, dataPath);
        requireSoundStore(storage, dataPath);
        const qint64 journal = journalNumber(storage) + 1;
        Written written;
        const std::optional<QByteArray> lines = compose(storage, &written, progress);
        if (!lines)
            return {}; // rolled back: nothing was written or deleted
        const QByteArray content = readFileSafely(path) + *lines;
        writeFileSafely(QDir(folder).filePath(pendingName(archiveFileName(today), journal)), content);
        pending = QDir(folder).filePath(pendingName(archiveFileName(today), journal));
        storage.exec(QString("PRAGMA Dept.user_version = %1").arg(journal));
        deleteWritten(storage, written);
        transaction.commit();
    } catch (const UserError&) {
        // Rolled back, or, if the commit itself failed halfway, whatever the store
        // says: the pending file is settled by the journal number.
        if (!pending.isEmpty()) {
            try {
                finishPending(storage, dataPath);
            } catch (const UserError&) {
                // Left for the next start, which settles it the same way.
            }
        }
        throw;
    }
    // The rows are gone and the pending file holds them: it becomes the day's file.
    // Another program's start may have done so already.
    if (QFileInfo::exists(pending) || !QFileInfo::exists(path))
        moveIntoPlace(pending, path);
    return path;
}

} // namespace archive
