/*
 * Builds an older installation of Paradox tables in a temporary folder for tests to read or
 * upgrade. The constructor creates the folders, writes the settings file with the level when the
 * level is above 0, and then writes each table in the layout that fieldsAt gives for that level.
 * Rows are built by field name with rowOf, so a value whose field the layout lacks is dropped and
 * a field with no value stays null. writeTable produces the file bytes through
 * paradox::writeTable, and damageTable corrupts a header afterwards. folderDigest hashes a
 * folder's files so a test can show that nothing there changed.
 */
#include "documents/legacy_fixture.h"

#include "core/paradox_table.h"
#include "core/schema_upgrade.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTime>
#include <stdexcept>

using schema::Alias;

namespace {

// Alpha field of the given width; the remaining members are zero, empty or false.
schema::Field alpha(const char* name, int width) {
    return {name, schema::FieldType::Alpha, width, 0, {}, false};
}

std::vector<schema::Field> fieldsOf(const schema::Table& t) {
    return t.fields;
}

// Values for the named fields, empty for the others.
QVariantList rowOf(const std::vector<schema::Field>& fields, const QList<QPair<QString, QVariant>>& values) {
    QVariantList row;
    for (const schema::Field& f : fields) {
        QVariant v;
        for (const auto& [name, value] : values)
            if (name.compare(f.name, Qt::CaseInsensitive) == 0)
                v = value;
        row << v;
    }
    return row;
}

} // namespace

// The function-local static is built once, on the first call, and every call returns the same
// list.
const QList<QPair<QString, QVariant>>& LegacyInstallation::organisation() {
    static const QList<QPair<QString, QVariant>> values{{"Unn", "190123456"},
                                                        {"Firm_N", "ОАО «Беларуськалий-Сервис»"},
                                                        {"Ind", "223710"},
                                                        {"Gor_to", "Солигорск"},
                                                        {"Ul_to", "Козлова"},
                                                        {"Dom_to", "5"},
                                                        {"A_count", "3012000123456"},
                                                        {"Bank", "ОАО «Беларусбанк», филиал 612"},
                                                        {"Kod", "153001795"},
                                                        {"Okpo", "123456789"},
                                                        {"P_discount", 2.5},
                                                        {"L_sh", 1},
                                                        {"Prn_name", 0},
                                                        {"B_Firm", 0},
                                                        {"S_Dogovor", true},
                                                        {"NdsTar", 1},
                                                        {"OCC_TEL", 1},
                                                        {"TEL_OTPR", "+37517412345"},
                                                        {"EL_ADR", "post@example.by"},
                                                        {"Adres", "г. Солигорск, ул. Козлова, 5"}};
    return values;
}

// From level 7 on, the layout comes from schema_upgrade::layoutAt. Below 7, the level-7 layout is
// trimmed by name, except for FIRM_N, which is spelled out in full.
std::vector<schema::Field> LegacyInstallation::fieldsAt(Alias alias, const QString& name, int level) {
    const schema::Table& current = schema::table(alias, name);
    if (level >= 7)
        return fieldsOf(schema_upgrade::layoutAt(current, level));
    // Before the upgrade to level 7: the fields that upgrade copies, as the old
    // program had them, and a field of the old organisation table it does not keep.
    std::vector<schema::Field> at7 = fieldsOf(schema_upgrade::layoutAt(current, 7));
    // Removes by exact, case-sensitive name and returns a copy. Each branch calls it only once, so
    // at7 is trimmed a single time.
    auto without = [&](QStringList names) {
        std::erase_if(at7, [&](const schema::Field& f) { return names.contains(f.name); });
        return at7;
    };
    if (name == "FIRM_N")
        return {alpha("Unn", 9),    alpha("Firm_N", 100),
                alpha("Bank", 100), alpha("Kod", 9),
                alpha("Okpo", 9),   {"P_discount", schema::FieldType::Number, 0, 0, {}, false},
                alpha("Adres", 60)};
    if (name == "KLIENT")
        return without({"Tip_N"});
    if (name == "Vpo")
        return without({"P_vponfb", "Nds", "P_par", "P_parF"});
    if (name == "Spo")
        return without({"I_nom", "Sjarlik", "Tip_N", "Jarlik", "Zjarlik"});
    if (name == "List")
        return without({"Oplata"});
    // Any other name gets the Temp trimming.
    return without({"SJarlik", "Tip_N"}); // Temp
}

LegacyInstallation::LegacyInstallation(int level, int extraClients) {
    for (const char* folder : {"main", "work", "tarify", "Out"})
        QDir().mkpath(folder == QString("main") ? tablePath("Main") : tablePath(folder));
    // At level 0 no settings file is written. Otherwise Old/POCHTA.INI sits beside Data with an
    // empty PathSS, Update set to the level, and CRLF line ends.
    if (level > 0) {
        QFile ini(m_dir.filePath("Old/POCHTA.INI"));
        if (!ini.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the settings file");
        ini.write(QString("[Path]\r\nPathSS=\r\n[Update]\r\nUpdate=%1\r\n").arg(level).toLatin1());
    }
    // Binds the level, so every table below uses the same level's layout.
    const auto at = [level](Alias alias, const char* name) { return fieldsAt(alias, name, level); };

    const auto firm = at(Alias::Spo, "FIRM_N");
    writeTable("Main/FIRM_N.DB", firm, {rowOf(firm, organisation())});

    const auto klient = at(Alias::Spo, "KLIENT");
    // The second client leaves Kv_to, Vip, Tip_N and TEL_POL null. Below level 7, Tip_N is not in
    // the layout, so the first client's value for it is dropped.
    QList<QVariantList> clients{rowOf(klient, {{"L_sh", "000123"},
                                               {"F_to", "ИВАНОВ"},
                                               {"I_to", "ИВАН"},
                                               {"O_to", "ИВАНОВИЧ"},
                                               {"Iso", "BY"},
                                               {"Strana", "Беларусь"},
                                               {"Ind", "220030"},
                                               {"Gor_to", "Минск"},
                                               {"Ul_to", "Ленина"},
                                               {"Dom_to", "12"},
                                               {"Kv_to", "4"},
                                               {"Vip", 1},
                                               {"I_strana", 1},
                                               {"G_strana", 0},
                                               {"Tip_N", "г."},
                                               {"ID_kl", 1},
                                               {"TEL_POL", "80291112233"}}),
                                rowOf(klient, {{"L_sh", "000124"},
                                               {"F_to", "ПЕТРОВА"},
                                               {"I_to", "АННА"},
                                               {"O_to", "СЕРГЕЕВНА"},
                                               {"Iso", "RU"},
                                               {"Strana", "Россия"},
                                               {"Ind", "119019"},
                                               {"Gor_to", "Москва"},
                                               {"Ul_to", "Арбат"},
                                               {"Dom_to", "7"},
                                               {"I_strana", 2},
                                               {"G_strana", 0},
                                               {"ID_kl", 2}})};
    // Generated clients continue the numbering. Example: k = 0 gives L_sh "100000", F_to "КЛИЕНТ0"
    // and ID_kl 3.
    for (int k = 0; k < extraClients; ++k)
        clients << rowOf(klient, {{"L_sh", QString::number(100000 + k)},
                                  {"F_to", QString("КЛИЕНТ%1").arg(k)},
                                  {"I_to", "ПЁТР"},
                                  {"Iso", "BY"},
                                  {"Ind", "220030"},
                                  {"Gor_to", "Минск"},
                                  {"ID_kl", 3 + k}});
    writeTable("Main/KLIENT.DB", klient, clients);

    const auto vpo = at(Alias::Tarify, "Vpo");
    // Below level 7 the Nds value is dropped, because the Vpo layout there lacks that field.
    writeTable("tarify/VPO.DB", vpo,
               {rowOf(vpo, {{"Npp_vpo", 2},
                            {"P_vpon", 0.95},
                            {"P_vponf", 1.12},
                            {"P_order", 0.1},
                            {"Insurance", 3.0},
                            {"M_po", 20.0},
                            {"VM_po", "гр"},
                            {"Nds", 20.0}})});

    const auto list = at(Alias::Dept, "List");
    // List 8 gives no Oplata, so it stays null. Below level 7 the field is absent, so list 7's
    // value is dropped too.
    writeTable("work/LIST.DB", list,
               {rowOf(list, {{"List", 7},
                             {"UNN", "190123456"},
                             {"Date", QDate(2011, 3, 14)},
                             {"Amount", 4.2},
                             {"Pr", 2},
                             {"N_po", 1},
                             {"N_tpo", 0},
                             {"Oplata", 1},
                             {"Dog", 0}}),
                rowOf(list, {{"List", 8},
                             {"UNN", "190123456"},
                             {"Date", QDate(2011, 3, 15)},
                             {"Amount", 12.75},
                             {"Pr", 3},
                             {"N_po", 2},
                             {"N_tpo", 0}})});

    const auto spo = at(Alias::Dept, "Spo");
    QList<QVariantList> items;
    // Each list's Summa values add up to its Amount: 1.4 + 2.8 = 4.2 for list 7, and 12.75 for
    // list 8.
    const struct {
        int list, nom;
        const char* surname;
        double mas, summa;
    } itemRows[] = {{7, 1, "ИВАНОВ", 20, 1.4}, {7, 2, "СИДОРЕНКО", 40, 2.8}, {8, 1, "ПЕТРОВА", 250, 12.75}};
    int number = 0;
    for (const auto& r : itemRows)
        items << rowOf(spo, {{"I_nom", ++number},
                             {"Nom", r.nom},
                             {"F_to", r.surname},
                             {"I_to", "ИВАН"},
                             {"List", r.list},
                             {"Unn", "190123456"},
                             {"N_po", r.list == 7 ? 1 : 2},
                             {"Pr", 2},
                             {"Tip", 2},
                             {"Data", QDate(2011, 3, 14)},
                             {"Mkat", 2},
                             {"Otpr", 1},
                             {"Strana", 0},
                             {"Time", QTime(9, 30, 15)},
                             {"Uved", 1},
                             {"Ind", "220030"},
                             {"Gor_to", "Минск"},
                             {"Ul_to", "Ленина"},
                             {"Dom_to", "12"},
                             {"Mas", r.mas},
                             {"Cena", 0.0},
                             {"Np", 0.0},
                             {"Summa", r.summa},
                             {"Vruch", 0},
                             {"Sluj", 3},
                             {"Comments", "срочно"}});
    writeTable("work/spo.db", spo, items);

    const auto temp = at(Alias::Dept, "Temp");
    // The staging row takes Nom 3, the next number after list 7's two items.
    writeTable("work/Temp.DB", temp, {rowOf(temp, {{"List", 7}, {"Nom", 3}, {"F_to", "ВРЕМЕННЫЙ"}})});

    // The users as the old program kept them: passwords in the clear.
    const std::vector<schema::Field> rights{
        {"N_u", schema::FieldType::Long, 0, 0, {}, false}, alpha("User", 20), alpha("Password", 20)};
    writeTable("Main/USER.DB", rights, {{1, "Администратор", "q853507t"}, {2, "Оператор", "смена2011"}});
    // The User values 1 and 2 match the N_u values of USER.DB.
    const std::vector<schema::Field> accounts{alpha("User_soft", 20),
                                              alpha("Passwird_soft", 20),
                                              {"User", schema::FieldType::Long, 0, 0, {}, false}};
    writeTable("Main/User_soft.db", accounts, {{"Главный", "Секрет 1", 1}, {"Кассир", "kassa", 2}});

    // Reference and tariff tables at the layouts of this version.
    writeTable("Main/Direction.db", fieldsOf(schema::table(Alias::Spo, u"Direction")),
               {{1, "По республике"}, {2, "СНГ"}, {3, "Дальнее зарубежье"}});
    writeTable("tarify/T_po.db", fieldsOf(schema::table(Alias::Tarify, u"T_po")),
               {{2, 1, 1, "Письмо простое", "ПП", ""}, {3, 2, 2, "Бандероль", "БН", ""}});
}

void LegacyInstallation::writeTable(const QString& relative, const std::vector<schema::Field>& fields,
                                    const QList<QVariantList>& rows) const {
    QFile file(tablePath(relative));
    // Throws when the file cannot be opened or the write reports an error.
    if (!file.open(QIODevice::WriteOnly) || file.write(paradox::writeTable(fields, rows)) < 0)
        throw std::runtime_error("cannot write " + relative.toStdString());
}

void LegacyInstallation::damageTable(const QString& relative) const {
    QFile file(tablePath(relative));
    if (!file.open(QIODevice::ReadWrite))
        throw std::runtime_error("cannot open " + relative.toStdString());
    QByteArray bytes = file.readAll();
    bytes[0x06] = char(0x7f); // the record count's high byte: more records than the file holds
    // readAll left the position at the end. Writing the same number of bytes from the start
    // overwrites in place and keeps the file length.
    file.seek(0);
    file.write(bytes);
}

// Keys are paths relative to the folder, subfolders included; values are SHA-256 hashes of the
// contents. QMap keeps the keys sorted, so two digests compare equal with ==.
QMap<QString, QByteArray> folderDigest(const QString& folder) {
    QMap<QString, QByteArray> digest;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        digest.insert(QDir(folder).relativeFilePath(path),
                      QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256));
    }
    return digest;
}
