/*
 * Loads a set of tariff tables from a zip of Paradox tables and can put the set in force back into
 * such a zip. readArchive first reads and checks the whole archive in memory: it applies size and
 * count limits, refuses unsafe entry names and links, matches entries to the known tariff files
 * and converts each table against its schema layout. Only then does loadTariffArchive save the
 * current set as a pending copy, replace the rows in one transaction and move the copy into the
 * previous folder. restorePreviousTariffs reloads that copy by the same path, so a restore also
 * saves the set it replaces as the new previous one.
 */
#include "tariffs/tariff_archive.h"

#include "core/codec.h"
#include "core/errors.h"
#include "core/paradox_table.h"
#include "core/schema.h"
#include "core/storage.h"
#include "documents/file_writing.h"
#include "documents/zip_archive.h"
#include "tariffs/tariff_messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <zip.h>

namespace tariff_archive {
namespace {

const QString kPreviousFolder = QStringLiteral("previous");
const QString kPreviousFile = QStringLiteral("Tarify.zip");

// Every refusal is a UserError whose message names the entry or archive concerned. Being noreturn,
// callers need no code after it.
[[noreturn]] void refuse(const QString& entry, const QString& why) {
    throw UserError(tariff_messages::notLoaded(entry, why));
}

// Entry names of old Windows archivers are CP866 without the UTF-8 flag.
QString entryName(const char* raw) {
    const QByteArray bytes(raw);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder is stateless, and hasError reports any byte sequence that is not valid UTF-8.
    // Such a name is decoded again as IBM866, or as Latin-1 when that codec is unavailable.
    QString name = utf8.decode(bytes);
    if (!utf8.hasError())
        return name;
    QStringDecoder cp866("IBM866", QStringDecoder::Flag::Stateless);
    return cp866.isValid() ? cp866.decode(bytes) : QString::fromLatin1(bytes);
}

const TariffFile* tariffFileNamed(const QString& fileName) {
    // The match ignores case, since archives carry names such as Vpo.DB or vpo.db. The first match
    // in tariffFiles order wins, and the result is nullptr when none matches.
    for (const TariffFile& f : tariffFiles())
        if (f.fileName.compare(fileName, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// The index and companion files of a tariff table (Vpo.PX, Sng.X02, …): the store
// keeps its own indexes, so they are passed over without a word.
bool isCompanionFile(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf('.');
    // A name without a dot, or whose only dot comes first, is not a companion. Otherwise the part
    // before the last dot is compared with the table names, so Sng.X02 matches the table Sng.
    if (dot <= 0)
        return false;
    const QString base = fileName.left(dot);
    for (const TariffFile& f : tariffFiles())
        if (f.table.compare(base, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

struct ZipCloser {
    // zip_discard frees the archive without writing anything back, which suits an archive opened
    // read-only.
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// One table of the archive, read and checked, as the rows to store.
struct ArchiveTable {
    const schema::Table* layout;
    QList<QVariantList> rows;
};

// The rows of a Paradox table in the order of the table's layout, checked against
// it: every declared field present with a kind of value that fits, texts within
// their width and in Windows-1251, keys unique.
ArchiveTable convert(const QString& entry, const schema::Table& layout, const paradox::Table& px) {
    using schema::FieldType;
    ArchiveTable out{&layout, {}};
    // columns[c] is the Paradox column of layout field c, so every converted row follows the
    // layout's field order whatever order the file uses.
    std::vector<int> columns;
    for (const schema::Field& f : layout.fields) {
        const int at = px.fieldIndex(f.name);
        if (at < 0)
            refuse(entry, tariff_messages::missingField(f.name));
        const int type = px.fields[size_t(at)].type;
        bool fits = false;
        // The integer layout types accept any Paradox integer kind. Number and Decimal also accept
        // Currency and integers. Every other type must match exactly, and a type not listed here
        // leaves fits false and is refused.
        switch (f.type) {
        case FieldType::Alpha:
            fits = type == paradox::Alpha;
            break;
        case FieldType::Long:
        case FieldType::AutoInc:
        case FieldType::Short:
            fits = type == paradox::Long || type == paradox::Short || type == paradox::AutoInc;
            break;
        case FieldType::Number:
        case FieldType::Decimal:
            fits = type == paradox::Number || type == paradox::Currency || type == paradox::Long ||
                   type == paradox::Short;
            break;
        case FieldType::Logical:
            fits = type == paradox::Logical;
            break;
        case FieldType::Date:
            fits = type == paradox::Date;
            break;
        case FieldType::Time:
            fits = type == paradox::Time;
            break;
        }
        if (!fits)
            refuse(entry, tariff_messages::fieldOfOtherType(f.name));
        columns.push_back(at);
    }
    QSet<QString> keys;
    const schema::Index* key = nullptr;
    // Only the first unique index is checked. A layout without one gets no duplicate check.
    for (const schema::Index& index : layout.indexes)
        if (index.unique && !key)
            key = &index;
    for (qsizetype r = 0; r < px.rows.size(); ++r) {
        const QVariantList& source = px.rows[r];
        QVariantList row;
        for (size_t c = 0; c < columns.size(); ++c) {
            const schema::Field& f = layout.fields[c];
            QVariant v = source[columns[c]];
            // Record numbers in messages count from 1.
            auto where = [&] { return tariff_messages::recordField(r + 1, f.name); };
            // Null values pass unchecked and are stored as null.
            if (!v.isNull()) {
                if (f.type == FieldType::Alpha) {
                    const QString text = v.toString();
                    if (!codec::isWin1251(text))
                        refuse(entry, where() + tariff_messages::kNotWindows1251);
                    if (text.size() > f.width)
                        refuse(entry, where() + tariff_messages::textTooLong(f.width));
                } else if (f.type == FieldType::Short && (v.toInt() < -32768 || v.toInt() > 32767)) {
                    refuse(entry, where() + tariff_messages::kNumberOutOfRange);
                } else if (f.type == FieldType::Logical) {
                    // Logical, Date and Time values are turned into 1/0, ISO date text and
                    // hh:mm:ss text before storing.
                    v = v.toBool() ? 1 : 0;
                } else if (f.type == FieldType::Date) {
                    v = v.toDate().toString(Qt::ISODate);
                } else if (f.type == FieldType::Time) {
                    v = v.toTime().toString("hh:mm:ss");
                }
            }
            row << v;
        }
        if (key) {
            QStringList parts;
            for (const QString& name : key->fields)
                if (const schema::Field* f = layout.field(name))
                    parts << row[f - layout.fields.data()].toString();
            // The unit separator keeps composite keys apart, so ("a","bc") and ("ab","c") stay
            // distinct. The message shows the parts joined by commas.
            const QString text = parts.join('\x1f');
            if (keys.contains(text))
                refuse(entry, tariff_messages::keyRepeated(r + 1, parts.join(", ")));
            keys.insert(text);
        }
        out.rows << row;
    }
    return out;
}

struct ReadArchive {
    std::vector<ArchiveTable> tables;
    QStringList ignored;
};

ReadArchive readArchive(const QString& archivePath, const Limits& limits) {
    // Messages about the archive as a whole show only its file name, not its path.
    const QString shown = QFileInfo(archivePath).fileName();
    QFile file(archivePath);
    if (!file.open(QIODevice::ReadOnly))
        refuse(shown, tariff_messages::archiveUnreadable(file.errorString()));
    // The size on disk is checked before the whole file is read into memory.
    if (file.size() > limits.archiveBytes)
        refuse(shown, tariff_messages::archiveTooLarge(limits.archiveBytes));
    const QByteArray bytes = file.readAll();

    zip_error_t error;
    zip_error_init(&error);
    // The source reads the bytes in place and does not free them (freep 0). bytes is declared
    // before zip, so it outlives the archive.
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    std::unique_ptr<zip_t, ZipCloser> zip(
        source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr);
    if (!zip) {
        const QString reason = QString::fromLocal8Bit(zip_error_strerror(&error));
        zip_error_fini(&error);
        // The source is freed here because no archive took ownership of it. The error text was
        // taken before zip_error_fini released it.
        if (source)
            zip_source_free(source);
        refuse(shown, tariff_messages::notZip(reason));
    }
    zip_error_fini(&error);

    // The count is checked against limits.entries before any entry is looked at.
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    if (count > limits.entries)
        refuse(shown, tariff_messages::tooManyFiles(limits.entries));
    ReadArchive out;
    QSet<QString> seen;
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(zip.get(), zip_uint64_t(i), ZIP_FL_ENC_RAW);
        if (!raw)
            refuse(shown, tariff_messages::fileWithoutName(i + 1));
        const QString name = entryName(raw);
        QString path = name;
        // Backslashes are turned into slashes first, so Windows-style names get the same checks. A
        // leading slash or a drive letter such as C: marks an absolute name, and any .. component
        // is refused.
        path.replace('\\', '/');
        if (path.startsWith('/') || (path.size() >= 2 && path[1] == ':'))
            refuse(name, tariff_messages::kAbsoluteName);
        if (path.split('/').contains(".."))
            refuse(name, tariff_messages::kNameLeavesFolder);
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        // For Unix entries the upper 16 bits of the external attributes hold the file mode, which
        // is tested for a symbolic link.
        if (zip_file_get_external_attributes(zip.get(), zip_uint64_t(i), 0, &system, &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK)
            refuse(name, tariff_messages::kLinkInArchive);
        if (path.endsWith('/'))
            continue; // a folder: entries are taken without their folders
        // Only the last path component is matched, so a table inside a folder of the archive still
        // counts.
        const QString flat = path.section('/', -1);
        const TariffFile* tariff = tariffFileNamed(flat);
        if (!tariff) {
            if (!isCompanionFile(flat))
                out.ignored << name;
            continue;
        }
        // A table found twice, for instance in two folders or under two spellings, refuses the
        // whole archive.
        if (seen.contains(tariff->table))
            refuse(name, tariff_messages::tableTwice(tariff->fileName));
        seen.insert(tariff->table);

        zip_stat_t st;
        zip_stat_init(&st);
        // When the archive states a size, an entry that is too big is refused before reading. The
        // bound is enforced again while reading.
        if (zip_stat_index(zip.get(), zip_uint64_t(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
            st.size > zip_uint64_t(limits.entryBytes))
            refuse(name, tariff_messages::fileTooLarge(limits.entryBytes));
        std::unique_ptr<zip_file_t, ZipFileCloser> entry(zip_fopen_index(zip.get(), zip_uint64_t(i), 0));
        if (!entry)
            refuse(name, tariff_messages::fileUnreadable(QString::fromLocal8Bit(zip_strerror(zip.get()))));
        // The sizes the archive states are not trusted: reading stops at the bound.
        QByteArray table;
        char chunk[65536];
        for (;;) {
            const zip_int64_t n = zip_fread(entry.get(), chunk, sizeof chunk);
            if (n < 0)
                refuse(name,
                       tariff_messages::fileDamaged(QString::fromLocal8Bit(zip_file_strerror(entry.get()))));
            if (n == 0)
                break;
            table.append(chunk, qsizetype(n));
            total += n;
            if (table.size() > limits.entryBytes)
                refuse(name, tariff_messages::fileTooLarge(limits.entryBytes));
            // total counts the bytes of every table read so far, so limits.totalBytes bounds the
            // whole set and not just one entry.
            if (total > limits.totalBytes)
                refuse(name, tariff_messages::tablesTooLarge(limits.totalBytes));
        }
        paradox::Table px;
        try {
            px = paradox::readTable(table);
        } catch (const UserError& e) {
            // A reading error of the Paradox table is reported again under the entry's name.
            refuse(name, e.message());
        }
        out.tables.push_back(convert(name, schema::table(schema::Alias::Tarify, tariff->table), px));
    }
    // An archive holding no tariff table is refused, even if it holds companion or other files.
    if (out.tables.empty())
        refuse(shown, tariff_messages::kNoTariffTables);
    return out;
}

void replaceRows(Storage& storage, const std::vector<ArchiveTable>& tables) {
    // All tables are replaced in one transaction, and commit is reached only when every insert has
    // succeeded. Tables absent from the archive keep their rows.
    Storage::Transaction transaction(storage);
    for (const ArchiveTable& t : tables) {
        storage.exec("DELETE FROM " + t.layout->qualifiedName());
        QStringList names, marks;
        for (const schema::Field& f : t.layout->fields) {
            names << schema::quoted(f.name);
            marks << "?";
        }
        QSqlQuery insert(storage.db());
        // Columns are named in layout order, which is the order convert built each row in, so
        // value c binds to column c.
        if (!insert.prepare(QString("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(t.layout->qualifiedName(), names.join(", "), marks.join(", "))))
            throw UserError(storage.errorMessage(insert.lastError()));
        for (const QVariantList& row : t.rows) {
            for (qsizetype c = 0; c < row.size(); ++c)
                insert.bindValue(int(c), row[c]);
            if (!insert.exec())
                throw UserError(tariff_messages::notLoaded(storage.errorMessage(insert.lastError())));
        }
    }
    transaction.commit();
}

// The folder of the previous set: inside the data folder, never through a link.
QDir previousFolder(const QString& dataPath, bool create) {
    const QDir tarify(QDir(dataPath).filePath(schema::folderName(schema::Alias::Tarify)));
    const QString path = tarify.filePath(kPreviousFolder);
    // The folder is refused when it is a link, whether or not it is to be created.
    if (QFileInfo(path).isSymLink())
        throw UserError(tariff_messages::previousFolderIsLink(path));
    if (create && !tarify.mkpath(kPreviousFolder))
        throw UserError(fileWriteError(path, tariff_messages::kFolderNotCreated));
    return QDir(path);
}

} // namespace

const std::vector<TariffFile>& tariffFiles() {
    // Each entry pairs a table name with its file name in the archive. The file names' case
    // varies, and matching ignores it.
    static const std::vector<TariffFile> files{
        {"Vpo", "Vpo.DB"},   {"Sng", "Sng.db"},     {"Dz", "Dz.db"},           {"D_Sng", "D_Sng.DB"},
        {"D_Dz", "D_Dz.db"}, {"T_po", "T_po.db"},   {"Notice", "Notice.db"},   {"Ke_ys", "Ke_ys.db"},
        {"MARK", "MARK.DB"}, {"Vpo_d", "Vpo_d.db"}, {"Ke_ys_d", "Ke_ys_d.db"}, {"Ecom", "Ecom.db"}};
    return files;
}

QString LoadResult::message() const {
    QString text = tariff_messages::loaded(tables.join(", "));
    if (!ignored.isEmpty())
        text += tariff_messages::ignoredFiles(ignored.join(", "));
    text += tariff_messages::kPricedListsKeepAmounts;
    return text;
}

QString previousTariffsPath(const QString& dataPath) {
    // The folder is not created here, but a link in its place is still refused.
    return previousFolder(dataPath, false).filePath(kPreviousFile);
}

bool hasPreviousTariffs(const QString& dataPath) {
    const QFileInfo info(previousTariffsPath(dataPath));
    // Counts only a regular file that is not a link.
    return info.isFile() && !info.isSymLink();
}

LoadResult loadTariffArchive(Storage& storage, const QString& dataPath, const QString& archivePath,
                             const Limits& limits) {
    // The archive is fully read and checked before anything is written, so a refused archive
    // leaves the store and the previous set untouched.
    const ReadArchive archive = readArchive(archivePath, limits);
    // The set in force becomes the previous one: written beside its place first, and
    // moved there only once the new set is committed.
    const QString previous = previousFolder(dataPath, true).filePath(kPreviousFile);
    const QString pending = previous + ".new";
    // The set in force is exported before its rows are deleted. This copy is what a later restore
    // reads.
    writeFileSafely(pending, tariffArchiveBytes(storage));
    try {
        replaceRows(storage, archive.tables);
    } catch (...) {
        // When the replacement fails the pending copy is dropped, and the earlier previous set
        // stays in place.
        QFile::remove(pending);
        throw;
    }
    // The rename runs after the commit. If it fails, the new tariffs stay in force and the error
    // reports only that the previous set was not saved.
    if (std::rename(QFile::encodeName(pending).constData(), QFile::encodeName(previous).constData()) != 0)
        throw UserError(fileWriteError(previous, tariff_messages::kPreviousNotSaved));
    LoadResult result;
    for (const ArchiveTable& t : archive.tables)
        result.tables << t.layout->name;
    result.ignored = archive.ignored;
    return result;
}

LoadResult restorePreviousTariffs(Storage& storage, const QString& dataPath) {
    if (!hasPreviousTariffs(dataPath))
        throw UserError(tariff_messages::kNoPreviousTariffs);
    // The previous archive goes through the same load with its checks. The set being replaced
    // becomes the new previous one, so two restores in a row bring back the set of the first.
    return loadTariffArchive(storage, dataPath, previousTariffsPath(dataPath));
}

QByteArray tariffArchiveBytes(Storage& storage) {
    QStringList names;
    QHash<QString, QByteArray> entries;
    // Every known table is exported in tariffFiles order with its rows in rowid order, even when
    // it is empty.
    for (const TariffFile& file : tariffFiles()) {
        const schema::Table& layout = schema::table(schema::Alias::Tarify, file.table);
        QStringList columns;
        for (const schema::Field& f : layout.fields)
            columns << schema::quoted(f.name);
        QSqlQuery q = storage.exec(
            QString("SELECT %1 FROM %2 ORDER BY rowid").arg(columns.join(", "), layout.qualifiedName()));
        QList<QVariantList> rows;
        while (q.next()) {
            QVariantList row;
            for (int c = 0; c < columns.size(); ++c)
                row << q.value(c);
            rows << row;
        }
        names << file.fileName;
        entries.insert(file.fileName, paradox::writeTable(layout.fields, rows));
    }
    return zipArchive(QStringLiteral("Tarify.zip"), names, entries);
}

void exportTariffs(Storage& storage, const QString& archivePath) {
    // The whole archive is built in memory before writeFileSafely writes it.
    writeFileSafely(archivePath, tariffArchiveBytes(storage));
}

} // namespace tariff_archive
