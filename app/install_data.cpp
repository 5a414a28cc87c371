/*
 * Builds a new data folder from per-table CSV files. Every schema table whose CSV exists is filled
 * row by row inside one transaction, and then the report and archive files are copied. All of this
 * happens in a hidden staging folder beside the target. That folder is renamed into place only at
 * the end and removed on any exception, so a failed run leaves no target folder. parseCsv splits
 * the text into rows, toValue converts each cell by the field's declared type, and loadTable ties
 * them to one prepared INSERT per table.
 */
#include "app/install_data.h"

#include "core/errors.h"
#include "core/storage.h"
#include "users/passwords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>

namespace install_data {

// Works in a single pass with two flags. inQuotes decides whether commas and line breaks end
// anything. fieldStarted remembers that a field began even when its text is empty, so "a," gives
// two fields and a lone "" gives one empty field.
QList<QStringList> parseCsv(const QString& text) {
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool inQuotes = false, fieldStarted = false;
    for (qsizetype k = 0; k < text.size(); ++k) {
        QChar c = text[k];
        if (inQuotes) {
            // Inside quotes a doubled quote stands for one quote character, so "a""b" gives a"b.
            if (c == '"' && k + 1 < text.size() && text[k + 1] == '"') {
                field += '"';
                ++k;
            } else if (c == '"') {
                inQuotes = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            inQuotes = true;
            fieldStarted = true;
        } else if (c == ',') {
            row << field;
            field.clear();
            fieldStarted = true;
        } else if (c == '\n' || c == '\r') {
            // CR LF counts as one line break, so files with those line ends give no extra empty
            // rows.
            if (c == '\r' && k + 1 < text.size() && text[k + 1] == '\n')
                ++k;
            // A blank line, with no field started and nothing collected, gives no row. A line
            // holding only "" does give a row, because the quote set fieldStarted.
            if (fieldStarted || !field.isEmpty() || !row.isEmpty()) {
                row << field;
                rows << row;
            }
            row.clear();
            field.clear();
            fieldStarted = false;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    // The last line needs no trailing line break; whatever is collected at the end of the text
    // still becomes a row.
    if (fieldStarted || !field.isEmpty() || !row.isEmpty()) {
        row << field;
        rows << row;
    }
    return rows;
}

namespace {

QVariant toValue(const schema::Field& field, const QString& text, const QString& where) {
    // An empty cell becomes a null value, so empty fields are stored as NULL rather than 0 or
    // empty text.
    if (text.isEmpty())
        return QVariant();
    bool ok = true;
    QVariant value;
    switch (field.type) {
    case schema::FieldType::Alpha:
    case schema::FieldType::Date:
    case schema::FieldType::Time:
        value = text;
        break;
    case schema::FieldType::Long:
    case schema::FieldType::Short:
    case schema::FieldType::AutoInc:
    case schema::FieldType::Logical:
        // Logical fields are parsed as integers too, so the CSV must carry them as numbers such as
        // 0 or 1; any other text throws UserError.
        value = text.toLongLong(&ok);
        break;
    case schema::FieldType::Number:
    case schema::FieldType::Decimal:
        value = text.toDouble(&ok);
        break;
    }
    if (!ok)
        throw UserError(QStringLiteral("%1: поле %2 — «%3» не число.").arg(where, field.name, text));
    return value;
}

bool isPasswordField(const schema::Table& table, const schema::Field& field) {
    return table.alias == schema::Alias::User && (field.name == "Password" || field.name == "Passwird_soft");
}

void loadTable(Storage& storage, const schema::Table& table, const QString& csvPath,
               const QString& adminHash) {
    QFile file(csvPath);
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(QStringLiteral("Не удалось прочитать «%1».").arg(csvPath));
    // The whole file is read at once and decoded as UTF-8. An empty file loads nothing, and a file
    // with only a header line loads no rows.
    QList<QStringList> rows = parseCsv(QString::fromUtf8(file.readAll()));
    if (rows.isEmpty())
        return;
    QStringList header = rows.takeFirst();
    std::vector<const schema::Field*> fields;
    QStringList names, marks;
    for (const QString& name : header) {
        const schema::Field* f = table.field(name);
        if (!f)
            throw UserError(QStringLiteral("%1: в таблице %2 нет поля %3.").arg(csvPath, table.name, name));
        fields.push_back(f);
        names << schema::quoted(f->name);
        marks << "?";
    }
    QString sql = QString("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table.qualifiedName(), names.join(", "), marks.join(", "));
    QSqlQuery insert(storage.db());
    insert.prepare(sql);
    // The one prepared statement is reused for every row, with values bound by column position.
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QStringList& row = rows[r];
        QString where = QStringLiteral("%1, строка %2").arg(QFileInfo(csvPath).fileName()).arg(r + 2);
        if (row.size() != header.size())
            throw UserError(
                QStringLiteral("%1: %2 значений вместо %3.").arg(where).arg(row.size()).arg(header.size()));
        for (qsizetype c = 0; c < row.size(); ++c) {
            QVariant value = toValue(*fields[c], row[c], where);
            // A clear-text password is replaced by passwords::storedForm of the text and
            // adminHash. An empty password stays null.
            if (isPasswordField(table, *fields[c]) && !value.isNull())
                value = passwords::storedForm(row[c], adminHash);
            insert.bindValue(int(c), value);
        }
        if (!insert.exec())
            throw UserError(where + ": " + Storage::describeError(insert.lastError().databaseText()));
    }
}

} // namespace

void install(const QString& sourceDir, const QString& targetDataPath, const QString& adminPasswordHash) {
    QFileInfo target(targetDataPath);
    if (target.exists())
        throw UserError(QStringLiteral("Папка «%1» уже существует.").arg(targetDataPath));
    // The target /x/Data is built in /x/.Data.new, so the final rename stays within one directory.
    // A leftover from an earlier run is removed first.
    QString staging = target.absolutePath() + "/." + target.fileName() + ".new";
    QDir(staging).removeRecursively();
    try {
        Storage::create(staging);
        {
            Storage storage;
            storage.openAll(staging);
            // All tables load inside one transaction. A row that throws leaves commit() unreached.
            Storage::Transaction tx(storage);
            for (const schema::Table& table : schema::allTables()) {
                QString csv =
                    QDir(sourceDir).filePath(schema::folderName(table.alias) + '/' + table.name + ".csv");
                if (QFileInfo::exists(csv))
                    loadTable(storage, table, csv, adminPasswordHash);
            }
            tx.commit();
            // The WAL is checkpointed and truncated before this block closes Storage, so the
            // database files are complete before the folder is copied into and renamed.
            storage.exec("PRAGMA main.wal_checkpoint(TRUNCATE)");
        }
        for (const QString& folder : {QString("Reports"), QString("Archive")}) {
            QDir from(QDir(sourceDir).filePath(folder));
            for (const QFileInfo& f : from.entryInfoList(QDir::Files))
                QFile::copy(f.absoluteFilePath(), QDir(staging).filePath(folder + '/' + f.fileName()));
        }
        if (!QDir().rename(staging, target.absoluteFilePath()))
            throw UserError(
                QStringLiteral("Не удалось переименовать «%1» в «%2».").arg(staging, targetDataPath));
    } catch (...) {
        // Any failure, including a UserError from a bad cell, deletes the staging folder and
        // rethrows. The caller sees the error and no half-built folder is left behind.
        QDir(staging).removeRecursively();
        throw;
    }
}

} // namespace install_data
