#include "documents/archive.h"

#include "core/codec.h"
#include "core/errors.h"
#include "core/schema.h"
#include "core/storage.h"
#include "documents/field_text.h"
#include "documents/file_writing.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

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

QByteArray composeArchive(Storage& storage) {
    using enum schema::FieldType;
    const std::vector<schema::FieldType> listTypes = {Long, Date, Number, Long, Long, Long};
    const schema::Table& items = schema::table(schema::Alias::Dept, u"Spo");
    std::vector<schema::FieldType> itemTypes;
    QStringList itemFields;
    for (const char* name : kItemFields) {
        itemTypes.push_back(items.field(QString(name))->type);
        itemFields << name;
    }
    const QString itemsOfList =
        "SELECT " + itemFields.join(", ") + " FROM Dept.Spo WHERE List = ? ORDER BY I_nom";

    QByteArray out;
    QSqlQuery lists = storage.exec("SELECT l.List, l.Date, l.Amount, "
                                   "(SELECT COUNT(*) FROM Dept.Spo s WHERE s.List = l.List), l.Pr, l.N_po "
                                   "FROM Dept.List l ORDER BY l.List, l.UNN");
    while (lists.next()) {
        out += codec::toWin1251(line(lists, listTypes));
        QSqlQuery q = storage.exec(itemsOfList, {lists.value(0)});
        while (q.next())
            out += codec::toWin1251(line(q, itemTypes));
    }
    return out;
}

QString archiveAndClear(Storage& storage, const QString& dataPath, const QDate& today) {
    const QString folder = archiveFolder(dataPath);
    if (!QDir().mkpath(folder))
        throw UserError(
            QStringLiteral("Не удалось создать папку архива «%1».").arg(QDir::toNativeSeparators(folder)));
    const QString path = QDir(folder).filePath(archiveFileName(today));

    // The rows are read and deleted in one transaction, so that exactly the rows
    // written to the archive are deleted.
    Storage::Transaction transaction(storage);
    QByteArray content;
    if (QFile::exists(path)) {
        QFile earlier(path);
        if (!earlier.open(QIODevice::ReadOnly))
            throw UserError(QStringLiteral("Не удалось прочитать архив «%1», записанный сегодня раньше: %2")
                                .arg(QDir::toNativeSeparators(path), earlier.errorString()));
        content = earlier.readAll();
    }
    content += composeArchive(storage);
    writeFileSafely(path, content);

    storage.exec("DELETE FROM Dept.List");
    storage.exec("DELETE FROM Dept.Spo");
    transaction.commit();
    return path;
}

} // namespace archive
