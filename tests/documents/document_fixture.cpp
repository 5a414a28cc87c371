/*
 * Shared helpers for the document tests. DocumentTest::insert builds a parameterised INSERT from a
 * field map and returns the new row's id. domesticItem and withFields compose item rows out of a
 * full default and a few overrides. matchesGolden compares produced bytes with a stored golden
 * file and can rewrite that file first. On a mismatch it reports the first differing Windows-1251
 * line and leaves the whole output in the temporary directory.
 */
#include "document_fixture.h"

#include "core/codec.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

// The table and column names are spliced into the SQL text, while the values go through ?
// placeholders bound in order. Names, marks and values are appended in one loop, so they stay
// aligned in QVariantMap's key order.
qint64 DocumentTest::insert(const QString& table, const QVariantMap& fields) {
    QStringList names;
    QStringList marks;
    QVariantList values;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        names << it.key();
        marks << "?";
        values << it.value();
    }
    QSqlQuery q = storage.exec(
        "INSERT INTO " + table + " (" + names.join(", ") + ") VALUES (" + marks.join(", ") + ")", values);
    // If the driver reports no id, the result is an invalid QVariant, which converts to 0.
    return q.lastInsertId().toLongLong();
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened and an empty file both give an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

::testing::AssertionResult matchesGolden(const QByteArray& actual, const QString& name) {
    const QString path = testDataFile(name);
    // With the variable set, the golden is overwritten before the comparison, so the check below
    // passes unless the write fell short.
    if (qEnvironmentVariableIsSet("TARVELLA_UPDATE_GOLDEN")) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(actual) != actual.size())
            return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
    }
    const QByteArray expected = readFile(path);
    if (expected == actual)
        return ::testing::AssertionSuccess();

    // On a mismatch the actual bytes go to <temp>/<name>.actual. A failure to write them is
    // ignored.
    const QString actualPath = QDir::temp().filePath(name + ".actual");
    QFile out(actualPath);
    if (out.open(QIODevice::WriteOnly))
        out.write(actual);
    const QStringList want = codec::fromWin1251(expected).split("\r\n");
    const QStringList got = codec::fromWin1251(actual).split("\r\n");
    qsizetype line = 0;
    while (line < want.size() && line < got.size() && want[line] == got[line])
        ++line;
    return ::testing::AssertionFailure()
           << name.toStdString() << " differs from line " << line + 1 << ":\n  expected «"
           << want.value(line).toStdString() << "»\n  actual   «" << got.value(line).toStdString()
           << "»\n(the whole output is in " << actualPath.toStdString() << ")";
}

// Every field is filled, so a test changes only the fields it cares about through withFields.
QVariantMap domesticItem(int list) {
    return {{"List", list},
            {"Nom", 1},
            {"F_to", "Иванов"},
            {"I_to", "Иван"},
            {"O_to", "Иванович"},
            {"Iso", "BY"},
            {"To_str", "Беларусь"},
            {"Ind", "220030"},
            {"Ind_name", "Минск 30"},
            {"Obl_to", "Минская"},
            {"Raion_to", "Минский"},
            {"Gor_to", "Минск"},
            {"Ul_to", "Ленина"},
            {"K_to", "2"},
            {"Dom_to", "15"},
            {"Kv_to", "7"},
            {"N_tpo", 0},
            {"Tip", 2},
            {"Uved", 2},
            {"Mkat", 2},
            {"Otpr", 1},
            {"Vruch", 0},
            {"Mas", 20.5},
            {"Cena", 100.25},
            {"Summa", 3.75}};
}

// Keys in more replace the same keys in fields. fields is taken by value, so the caller's map
// stays unchanged.
QVariantMap withFields(QVariantMap fields, const QVariantMap& more) {
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        fields.insert(it.key(), it.value());
    return fields;
}
