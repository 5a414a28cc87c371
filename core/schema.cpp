/*
 * Describes every table the program keeps, grouped by store alias, and turns each description into
 * SQLite statements. buildTables fills a list of Table values from small field helpers, and
 * allTables builds that list once on first use. table and width search that list
 * case-insensitively by alias and name. createStatements turns one Table into a CREATE TABLE
 * statement followed by one CREATE INDEX per index, adding a width check and a Windows-1251 check
 * for each text field, with the pattern nonWin1251Pattern builds from the codec. schemaName,
 * folderName and fileName map each alias to the schema, folder and file of its database.
 */
#include "core/schema.h"

#include "core/codec.h"

#include <QRegularExpression>
#include <algorithm>
#include <stdexcept>

namespace schema {
namespace {

// Builds a text field of the given width. The last member is true exactly when no caption is
// passed; a caption of "" still counts as given, and a missing caption is stored as an empty text.
Field a(const char* name, int width, const char* caption = nullptr) {
    return {name, FieldType::Alpha, width, 0, caption ? caption : "", caption == nullptr};
}
// Width and decimals stay 0 here, because sqlType reads them only for Alpha and Decimal fields.
Field num(const char* name, FieldType type, const char* caption) {
    return {name, type, 0, 0, caption ? caption : "", caption == nullptr};
}
// i, s, n, d, t, l and autoInc each fix one type on num: Long, Short, Number, Date, Time, Logical
// and AutoInc, which sqlType turns into INTEGER, SMALLINT, REAL, DATE_TEXT, TIME_TEXT, BOOLEAN and
// INTEGER.
Field i(const char* name, const char* caption = nullptr) {
    return num(name, FieldType::Long, caption);
}
Field s(const char* name, const char* caption = nullptr) {
    return num(name, FieldType::Short, caption);
}
Field n(const char* name, const char* caption = nullptr) {
    return num(name, FieldType::Number, caption);
}
Field d(const char* name, const char* caption = nullptr) {
    return num(name, FieldType::Date, caption);
}
Field t(const char* name, const char* caption = nullptr) {
    return num(name, FieldType::Time, caption);
}
Field l(const char* name, const char* caption = nullptr) {
    return num(name, FieldType::Logical, caption);
}
Field autoInc(const char* name, const char* caption = nullptr) {
    return num(name, FieldType::AutoInc, caption);
}
// Takes no caption, so the last member is always true. Width and decimals become the precision and
// scale of NUMERIC: dec("TEL_OTPR", 12, 0) gives NUMERIC(12,0).
Field dec(const char* name, int width, int decimals) {
    return {name, FieldType::Decimal, width, decimals, "", true};
}
// A field with a caption that grids still keep hidden unless a setting shows it.
Field hidden(Field f) {
    // Set on the copy after a helper has built the field, so it combines with any of them;
    // hidden(a("L_sh", 9, "Лицевой счет")) keeps its caption and width.
    f.hidden = true;
    return f;
}

// The order of the list is the order in which table() searches it. Within a table, the order of
// the fields is the column order of CREATE TABLE, and each index lists its fields in key order.
// Two tables may share a name under different aliases (Spo under Dept and under Out), since
// table() matches alias and name together.
std::vector<Table> buildTables() {
    using enum Alias;
    std::vector<Table> all;

    // ---- User: rights rows and accounts
    // Passwords are stored as salted hashes, which need more room than a password.
    all.push_back({User,
                   "User",
                   {autoInc("N_u"), a("User", 60, "Права доступа"), a("Password", 128)},
                   {},
                   "права доступа"});
    // The password field is named Passwird_soft; a lookup must use that spelling, though case does
    // not matter.
    all.push_back({User,
                   "User_soft",
                   {a("User_soft", 60, "Пользователь"), a("Passwird_soft", 128, "Пароль"), i("User")},
                   {},
                   "пользователь"});
    // What each rights row may read and change: a base and table name, or "*" for all.
    all.push_back({User,
                   "User_rights",
                   {i("N_u"), a("Base", 8), a("Table_name", 20), l("Can_read"), l("Can_write")},
                   {},
                   "правило доступа"});

    // ---- Spo: reference data
    all.push_back({Spo,
                   "FIRM_N",
                   {a("UNN", 9, "УНН"),
                    a("Firm_N", 100, "Наименование организации"),
                    a("Ind", 9, "Индекс"),
                    a("Gor_to", 25, "Населенный пункт"),
                    a("Obl_to", 22, "Область"),
                    a("Raion_to", 18, "Район"),
                    a("Ul_to", 50, "Улица"),
                    a("Dom_to", 8, "Дом"),
                    a("K_to", 2, "Корпус"),
                    a("Kv_to", 5),
                    a("A_count", 28, "Р/счет"),
                    a("Bank", 100, "Наименование банка"),
                    a("Kod", 11, "Код банка"),
                    a("Okpo", 9, "ОКПО"),
                    n("P_discount", "% скидки"),
                    i("L_sh"),
                    i("Prn_name"),
                    i("B_Firm"),
                    l("S_Dogovor"),
                    s("NdsTar", "NdsTar"),
                    s("OCC_TEL", "OCC_TEL"),
                    a("TEL_OTPR", 12, "Tel_otpr"),
                    a("TEL_POL", 12),
                    a("EL_ADR", 100, "EL_ADR")},
                   {},
                   "организация"});
    // In createStatements the unique key wraps each of its five text fields in ifnull, so a client
    // with no patronymic collides with an otherwise equal client whose patronymic is empty.
    all.push_back({Spo,
                   "KLIENT",
                   {hidden(a("L_sh", 9, "Лицевой счет")),
                    a("F_to", 25, "Фамилия"),
                    a("I_to", 25, "Имя"),
                    a("O_to", 25, "Отчество"),
                    a("Iso", 2),
                    a("Strana", 30),
                    a("Ind", 9, "Индекс"),
                    a("Ind_name", 30, "Отделение связи"),
                    a("Gor_to", 30, "Город"),
                    a("Obl_to", 30, "Область"),
                    a("Raion_to", 30, "Район"),
                    a("Ul_to", 30, "Улица"),
                    a("Dom_to", 5, "Дом"),
                    a("K_to", 5, "Корпус"),
                    a("Kv_to", 5, "Квартира"),
                    i("Vip", "Vip"),
                    i("I_strana"),
                    i("G_strana"),
                    a("Tip_N", 5),
                    autoInc("ID_kl"),
                    a("TEL_POL", 12, "Телефон получателя"),
                    a("EL_ADR", 100, "Эл. адрес")},
                   {{"key", {"L_sh", "F_to", "I_to", "O_to", "Iso"}, true},
                    // Completion while typing searches the names by prefix. Names are kept
                    // in upper case, as the card enters them, so the typed text is folded
                    // and the stored names are searched as they are.
                    {"names", {"ifnull(F_to, '')", "ifnull(I_to, '')", "ifnull(O_to, '')"}, false},
                    // The columns the clients grid sorts by and searches, kept in order.
                    {"L_sh", {"L_sh"}, false},
                    {"F_to", {"F_to"}, false},
                    {"Ind", {"Ind"}, false},
                    {"Gor_to", {"Gor_to"}, false}},
                   "клиент"});
    // The caption "" counts as given, so the last member is false and only hidden keeps Soato out
    // of the grid.
    all.push_back(
        {Spo,
         "POST",
         {hidden(a("Soato", 10, "")), a("Postindx", 6, "Почтовый индекс"),
          a("Obj_nm", 50, "Наименование ОПС"), a("Adress", 150, "Адрес"), a("Ph_dost", 12, "Телефон")},
         {{"Postindx", {"Postindx"}, false}},
         "отделение связи"});
    all.push_back({Spo,
                   "N_bank",
                   {a("Kod", 9, "Код банка"), a("N_bank", 100, "Наименование банка"), a("P_ind", 6),
                    a("Adres", 100, "Адрес банка"), a("Okpo", 9)},
                   {},
                   "банк"});
    // Sender, Category and Direction are number and name pairs with no index, so the store does
    // not keep their numbers unique.
    all.push_back({Spo, "Sender", {i("N_sender"), a("Sender", 25)}, {}, "отправитель"});
    all.push_back({Spo, "Category", {i("N_category"), a("Category", 25)}, {}, "категория"});
    all.push_back({Spo, "Direction", {i("N_direction"), a("Direction", 25)}, {}, "направление"});
    // N_country becomes the table's INTEGER PRIMARY KEY AUTOINCREMENT, so the store numbers new
    // countries itself.
    all.push_back({Spo,
                   "Country",
                   {autoInc("N_country"), a("Pr_land", 9), a("Country", 30), a("ISO", 2), i("Group")},
                   {},
                   "страна"});
    // A plain index, not a unique one: several places may share a Soato code.
    all.push_back(
        {Spo,
         "CITY",
         {a("Soato", 10), a("Name", 40), a("Obl", 20), a("Raion", 20), a("Sovet", 40), a("Tip", 10)},
         {{"Soato", {"Soato"}, false}},
         "населенный пункт"});
    // Indexed by Post alone and not unique, so one postal code can list several places.
    all.push_back({Spo,
                   "SOATO",
                   {a("Post", 6), a("Soato", 10), a("Name", 40), a("Obl", 20), a("Raion", 20)},
                   {{"Post", {"Post"}, false}},
                   "индекс населенного пункта"});

    // ---- Dept: the current work
    all.push_back({Dept,
                   "List",
                   {i("List", "№ списка"), a("UNN", 9), d("Date", "Дата"), n("Amount", "Сумма"), i("Pr"),
                    i("N_po"), i("N_tpo"), i("Oplata"), s("S_op"), s("Dog", "Договорной тариф"),
                    s("Npnoc", "НП без ОЦ"), a("TEL_OTPR", 12)},
                   {{"key", {"List", "UNN"}, true},
                    // The columns the lists grid sorts by, kept in order.
                    {"number", {"List"}, false},
                    {"Date", {"Date"}, false},
                    {"Amount", {"Amount"}, false}},
                   "список"});
    // The unique key starts with the AutoInc I_nom, which createStatements leaves without ifnull;
    // because I_nom is the primary key, the whole key is unique whatever the other five fields
    // hold.
    all.push_back({Dept,
                   "Spo",
                   {autoInc("I_nom"),
                    i("Nom", "Номер ПО"),
                    a("F_to", 25, "Фамилия"),
                    a("I_to", 20, "Имя"),
                    a("O_to", 20, "Отчество"),
                    i("List"),
                    a("Unn", 9),
                    i("N_po"),
                    i("Pr"),
                    i("Tip"),
                    d("Data", "Дата"),
                    i("Mkat"),
                    i("Otpr"),
                    i("Strana"),
                    t("Time", "Время"),
                    i("Uved", "Uved"),
                    a("Iso", 2, "Iso"),
                    a("Ind", 9, "Индекс"),
                    a("Ind_name", 25, "ОПС доставки"),
                    a("Gor_to", 25, "Город"),
                    a("Obl_to", 22, "Область"),
                    a("Raion_to", 18, "Район"),
                    a("Ul_to", 50, "Улица"),
                    a("Dom_to", 8, "Дом"),
                    a("K_to", 2, "Корпус"),
                    a("Kv_to", 5, "Квартира"),
                    n("Mas", "Вес"),
                    n("Cena", "Ценность"),
                    n("Np", "Наложеный платеж"),
                    i("Pravit"),
                    n("Summa", "Стоимость"),
                    a("To_str", 30, "Страна"),
                    a("Soato", 10),
                    n("K_sum"),
                    s("Vruch"),
                    i("N_tpo"),
                    i("Sluj"),
                    a("Sjarlik", 15),
                    a("Tip_N", 5),
                    a("Jarlik", 13),
                    a("Zjarlik", 13),
                    a("Comments", 100, "Comments"),
                    a("TEL_OTPR", 12),
                    a("TEL_POL", 12, "Телефон получателя"),
                    hidden(a("EL_ADR", 100, "Эл. Адрес"))},
                   {{"key", {"I_nom", "Nom", "F_to", "I_to", "O_to", "List"}, true},
                    {"List", {"List"}, false},
                    // The columns the items grid sorts by and searches, kept in order within a list.
                    {"Nom", {"List", "Nom"}, false},
                    {"F_to", {"List", "F_to"}, false},
                    {"Ind", {"List", "Ind"}, false},
                    {"Gor_to", {"List", "Gor_to"}, false},
                    {"Summa", {"List", "Summa"}, false}},
                   "почтовое отправление"});
    // Holds nearly the same columns as the Dept Spo table, but carries ID_kl instead of I_nom and
    // has no index, so nothing keeps its rows unique.
    all.push_back({Dept,
                   "Temp",
                   {i("List", "№ списка"),
                    i("Nom", "Номер ПО"),
                    i("N_tpo"),
                    a("Unn", 9),
                    i("N_po"),
                    i("Pr"),
                    i("Tip"),
                    d("Data", "Дата"),
                    i("Mkat"),
                    i("Otpr"),
                    i("Strana"),
                    t("Time", "Время"),
                    i("Uved", "Uved"),
                    a("Iso", 2, "Iso"),
                    a("Ind", 9, "Индекс"),
                    a("Ind_name", 25, "ОПС доставки"),
                    a("Gor_to", 25, "Город"),
                    a("Obl_to", 22, "Область"),
                    a("Raion_to", 18, "Район"),
                    a("Ul_to", 50, "Улица"),
                    a("Dom_to", 8, "Дом"),
                    a("K_to", 2, "Корпус"),
                    a("Kv_to", 5, "Квартира"),
                    a("F_to", 25, "Фамилия"),
                    a("I_to", 20, "Имя"),
                    a("O_to", 20, "Отчество"),
                    n("Mas", "Вес"),
                    n("Cena", "Ценность"),
                    n("Np"),
                    i("Pravit"),
                    n("Summa", "Стоимость"),
                    a("To_str", 30, "Страна"),
                    a("Soato", 10),
                    n("K_sum"),
                    s("Vruch"),
                    a("SJarlik", 15),
                    a("Tip_N", 5),
                    i("ID_kl", "ID_kl"),
                    a("TEL_OTPR", 12),
                    a("TEL_POL", 12, "Телефон получателя"),
                    a("EL_ADR", 100)},
                   {},
                   "строка выборки"});
    // The ranges of item identifiers the post allotted, kept beside the items they
    // number, so that an identifier is given out in the same transaction as its item.
    all.push_back(
        {Dept,
         "Sjarlik_range",
         {autoInc("Range_id"), a("Letters", 2, "Буквы"), i("First_no", "Первый номер"),
          i("Last_no", "Последний номер"), a("Country", 2, "Страна"), i("Next_no", "Следующий номер")},
         {},
         "диапазон номеров отправлений"});

    // ---- Tarify: tariffs
    all.push_back({Tarify,
                   "Vpo",
                   {i("Npp_vpo"), n("P_vpon", "Для населения"), n("P_vponf", "Для юр. лиц"),
                    n("P_vponfb", "Для бюджетных"), n("P_order", "Ценовой шаг нас."), n("Pz_vpo"),
                    n("Insurance", "№№ за ценность"), n("Delivery", "За доставку"), n("Glass", "Стекло"),
                    n("P_step", "Ценовой шаг орг."), n("M_po"), a("VM_po", 3), n("Nds", "Nds"),
                    n("P_par", "P_par"), n("P_parF", "P_Parf")},
                   {{"key", {"Npp_vpo"}, true}},
                   "тариф"});
    // Unlike Vpo it has no key index, so the store accepts two rows with the same Npp_vpo.
    all.push_back({Tarify,
                   "Vpo_d",
                   {i("Npp_vpo"), n("P_vponf", "Для юр. лиц"), n("P_vponfb", "Для бюджетных"),
                    n("P_step", "Ценовой шаг орг."), n("Insurance", "№№ за ценность"),
                    n("Delivery", "За доставку"), n("Glass", "Стекло"), n("M_po"), a("VM_po", 3),
                    n("Nds", "Nds"), n("P_par", "P_par"), n("P_Parf", "P_Parf")},
                   {},
                   "договорной тариф"});
    // Sng and Dz are weight scales keyed by Po and M_diap only by convention; neither has an
    // index.
    all.push_back({Tarify,
                   "Sng",
                   {i("Po"), n("M_diap", "Диапазон веса"), n("Sng", "Простое"), n("Sng_p", "Приоритетное")},
                   {},
                   "шкала СНГ"});
    all.push_back({Tarify,
                   "Dz",
                   {i("Po"), n("M_diap", "Диапазон веса"), n("Dz", "Простое"), n("Dz_p", "Пр - ное"),
                    n("Dz2", "Простое 2 гр."), n("Dz2_p", "Пр-ное 2 гр."), n("Dz3", "Простое 3 гр."),
                    n("Dz3_p", "Пр-ное 3 гр.")},
                   {},
                   "шкала дальнего зарубежья"});
    all.push_back(
        {Tarify,
         "D_Sng",
         {i("Po"), n("Order", "За заказ"), n("Cena", "За ценность"), n("P_cena", "1 рубль ценности"),
          n("Limit", "Вес"), n("P_Limit", "Неприоритетное"), n("P_Limitf", "Приоритетное")},
         {},
         "доплаты СНГ"});
    // Same fields as D_Sng except for the case of P_limit and P_limitf, which lookups ignore.
    all.push_back(
        {Tarify,
         "D_Dz",
         {i("Po"), n("Order", "За заказ"), n("Cena", "За ценность"), n("P_cena", "1 рубль ценности"),
          n("Limit", "Вес"), n("P_limit", "P_limit"), n("P_limitf", "P_limitf")},
         {},
         "доплаты дальнего зарубежья"});
    // The only field here that is not Number is Po, a SMALLINT.
    all.push_back({Tarify,
                   "Ecom",
                   {n("S_Remit", "Диапазон веса"), n("Parcer", "Тариф"), s("Po")},
                   {},
                   "шкала E-commerce"});
    all.push_back({Tarify,
                   "Notice",
                   {a("Notice", 25, "Уведомление"), n("N_rbn", "РБ население"), n("N_rbf", "РБ физ. лиц."),
                    n("N_sng", "СНГ"), n("N_dz", "ДЗ"), i("N_notice")},
                   {},
                   "уведомление"});
    all.push_back({Tarify,
                   "T_po",
                   {i("I_po"), s("I_pb"), s("I_pz"), a("Tpo", 25), a("J_po", 2), a("J_po1", 20)},
                   {},
                   "вид почтового отправления"});
    // Adds two tables with identical fields and description, one per name. Field names such as 3L,
    // which begin with a digit, work only because quoted wraps every identifier in double quotes.
    for (const char* name : {"Ke_ys", "Ke_ys_d"})
        all.push_back({Tarify,
                       name,
                       {i("Po"), i("Npo"), l("3L"), l("4L"), l("6L"), l("7L"), l("8L"), l("9L")},
                       {},
                       "доступность полей"});
    all.push_back({Tarify, "MARK", {i("N_mark"), a("Mark", 50)}, {}, "особая отметка"});

    // ---- Out: registry rows
    all.push_back({Out,
                   "Spo",
                   {a("NOM", 20),
                    a("JARLIK", 13),
                    d("DATA"),
                    n("PR"),
                    n("TIP"),
                    n("MKAT"),
                    n("OTPR"),
                    a("STRANA", 30),
                    s("VRUCH"),
                    a("TIME_PR", 5),
                    n("UVED"),
                    a("ISO", 2),
                    a("IND", 9),
                    a("IND_NAME", 35),
                    a("GOR_TO", 25),
                    a("OBL_TO", 22),
                    a("RAION_TO", 18),
                    a("UL_TO", 50),
                    a("DOM_TO", 8),
                    a("K_TO", 2),
                    a("KV_TO", 5),
                    a("F_TO", 25),
                    a("I_TO", 20),
                    a("O_TO", 20),
                    a("D_V", 10),
                    n("KOD_REASON"),
                    n("MAS"),
                    n("CENA"),
                    n("SPZCENA"),
                    n("NP"),
                    a("INDEX_OTP", 6),
                    a("TIP_BAG", 35),
                    n("MAS_BAG"),
                    a("JARLIK_BAG", 13),
                    n("PRAVIT"),
                    a("NAME_OTP", 25),
                    dec("TEL_OTPR", 12, 0),
                    dec("TEL_POL", 12, 0),
                    a("EL_ADR", 100)},
                   {},
                   "строка реестра"});
    // Returned by value; allTables keeps it in a static, so buildTables runs a single time.
    return all;
}

} // namespace

// Builds a SQLite GLOB pattern that matches any text holding at least one character outside
// Windows-1251. createStatements uses it with NOT GLOB, so a text passes only when every character
// is in the set. The empty text also passes, because the pattern needs one character.
QString nonWin1251Pattern() {
    std::vector<char16_t> codes;
    // Byte 0 is never added to the set.
    for (int byte = 1; byte < 256; ++byte) {
        const QChar c = codec::win1251Char(uchar(byte));
        // A byte whose character comes back as 0 is skipped, as is any character isWin1251
        // refuses.
        if (c.unicode() != 0 && codec::isWin1251(char32_t(c.unicode())))
            codes.push_back(c.unicode());
    }
    // Several bytes may give the same character; sorting brings equal codes together so that
    // unique can drop the repeats, and it also puts neighbouring codes side by side for the ranges
    // below.
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    // "]" and "-" have a meaning inside a set unless they stand first and last.
    const bool closing = std::erase(codes, u']') > 0;
    const bool dash = std::erase(codes, u'-') > 0;
    QString set;
    // Runs of consecutive codes collapse into ranges. Codes A, B, C, E give "A-CE"; a lone code is
    // written as itself.
    for (size_t k = 0; k < codes.size();) {
        size_t end = k;
        while (end + 1 < codes.size() && codes[end + 1] == codes[end] + 1)
            ++end;
        set += QChar(codes[k]);
        if (end > k)
            set += u'-' + QChar(codes[end]);
        k = end + 1;
    }
    // In SQLite GLOB, a "]" right after "^" and a "-" just before the closing "]" are literal.
    // With "]", "-", A, B and C in the set, the result is "*[^]A-C-]*".
    return "*[^" + QString(closing ? "]" : "") + set + (dash ? "-" : "") + "]*";
}

// qualifiedName and the index statements use these names, so the statements only run on a
// connection where each alias's database is open under this schema name. User tables go into the
// connection's main schema.
QString schemaName(Alias alias) {
    switch (alias) {
    case Alias::User:
        return "main";
    case Alias::Spo:
        return "Spo";
    case Alias::Dept:
        return "Dept";
    case Alias::Tarify:
        return "Tarify";
    case Alias::Out:
        return "Out";
    }
    // Reached only for a value outside the enum, which gives an empty name.
    return {};
}

// User and Spo share the folder "main" but have separate files, as fileName shows.
QString folderName(Alias alias) {
    switch (alias) {
    case Alias::User:
    case Alias::Spo:
        return "main";
    case Alias::Dept:
        return "work";
    case Alias::Tarify:
        return "tarify";
    case Alias::Out:
        return "Out";
    }
    return {};
}

QString fileName(Alias alias) {
    switch (alias) {
    case Alias::User:
        return "User.sqlite";
    case Alias::Spo:
        return "Spo.sqlite";
    case Alias::Dept:
        return "Dept.sqlite";
    case Alias::Tarify:
        return "Tarify.sqlite";
    case Alias::Out:
        return "Out.sqlite";
    }
    return {};
}

// The order is User, Spo, Dept, Tarify, Out; the vector is built on the first call.
const std::vector<Alias>& allAliases() {
    static const std::vector<Alias> aliases{Alias::User, Alias::Spo, Alias::Dept, Alias::Tarify, Alias::Out};
    return aliases;
}

// A function-local static: C++ initialises it once, even when the first calls come from several
// threads, and the references that table() returns stay valid for the rest of the program.
const std::vector<Table>& allTables() {
    static const std::vector<Table> tables = buildTables();
    return tables;
}

// A linear, case-insensitive search. table(Alias::Dept, u"spo") finds the Dept Spo table, never
// the Out one; an unknown name throws std::out_of_range.
const Table& table(Alias alias, QStringView name) {
    for (const Table& t : allTables())
        if (t.alias == alias && t.name.compare(name, Qt::CaseInsensitive) == 0)
            return t;
    throw std::out_of_range("unknown table " + name.toString().toStdString());
}

// Throws out_of_range for an unknown table (through table) or an unknown field. Fields other than
// Alpha and Decimal give 0, since their helpers leave width unset.
int width(Alias alias, const QString& tableName, const QString& fieldName) {
    const Field* f = table(alias, tableName).field(fieldName);
    if (!f)
        throw std::out_of_range("unknown field " + fieldName.toStdString());
    return f->width;
}

// Returns the first field whose name matches case-insensitively, as a pointer into this Table's
// fields, or nullptr.
const Field* Table::field(QStringView fieldName) const {
    for (const Field& f : fields)
        if (f.name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// Double quotes inside the identifier are doubled: a"b becomes "a""b".
QString quoted(QStringView identifier) {
    QString s = identifier.toString();
    s.replace('"', "\"\"");
    return '"' + s + '"';
}

// Gives, for example, "Dept"."Spo".
QString Table::qualifiedName() const {
    return quoted(schemaName(alias)) + '.' + quoted(name);
}

// SQLite takes the column affinity from the words in the type name: DATE_TEXT and TIME_TEXT
// contain TEXT and so store text, SMALLINT contains INT, and BOOLEAN and NUMERIC(p,s) get numeric
// affinity. SQLite does not enforce VARCHAR's length, which is why createStatements adds a check
// for it.
QString sqlType(const Field& field) {
    switch (field.type) {
    case FieldType::Alpha:
        return QString("VARCHAR(%1)").arg(field.width);
    case FieldType::Long:
    // AutoInc must yield exactly INTEGER, because SQLite accepts AUTOINCREMENT only on an INTEGER
    // PRIMARY KEY column.
    case FieldType::AutoInc:
        return "INTEGER";
    case FieldType::Short:
        return "SMALLINT";
    case FieldType::Number:
        return "REAL";
    case FieldType::Date:
        return "DATE_TEXT";
    case FieldType::Time:
        return "TIME_TEXT";
    case FieldType::Logical:
        return "BOOLEAN";
    case FieldType::Decimal:
        return QString("NUMERIC(%1,%2)").arg(field.width).arg(field.decimals);
    }
    // Reached only for a value outside the enum.
    return {};
}

// Index names carry the table name, as in KLIENT_key, so that indexes of different tables in one
// schema do not clash.
QString indexName(const Table& table, const Index& index) {
    return table.name + '_' + index.name;
}

// Returns the CREATE TABLE statement first and then the indexes, which must run in that order,
// since each index needs its table to exist.
QStringList createStatements(const Table& table) {
    QStringList columns;
    for (const Field& f : table.fields) {
        QString col = quoted(f.name) + ' ' + sqlType(f);
        // Each table in buildTables has at most one AutoInc field, and SQLite allows only one
        // primary key per table.
        if (f.type == FieldType::AutoInc)
            col += " PRIMARY KEY AUTOINCREMENT";
        columns << col;
    }
    // Text fields hold at most their width, and only what Windows-1251 can encode:
    // named constraints let the store's refusal name the field. Both are plain SQL,
    // so that any SQLite tool can check and change the tables.
    QString charsetPattern = nonWin1251Pattern();
    // The pattern is placed inside a single-quoted SQL literal, so any quote in it is doubled.
    charsetPattern.replace(QChar(u'\''), QStringLiteral("''"));
    for (const Field& f : table.fields) {
        if (f.type != FieldType::Alpha)
            continue;
        // For text, length counts characters rather than bytes. A NULL field makes the check NULL,
        // and SQLite counts that as passing, so empty fields pass both checks. The constraint is
        // named, for example, "KLIENT.F_to:width".
        columns << QString("CONSTRAINT %1 CHECK (length(%2) <= %3)")
                       .arg(quoted(table.name + '.' + f.name + ":width"), quoted(f.name))
                       .arg(f.width);
        columns << QString("CONSTRAINT %1 CHECK (%2 NOT GLOB '%3')")
                       .arg(quoted(table.name + '.' + f.name + ":charset"), quoted(f.name), charsetPattern);
    }
    QStringList statements;
    // Columns and constraints are joined one per line; the table name carries its schema, for
    // example "Spo"."KLIENT".
    statements << QString("CREATE TABLE %1 (\n  %2\n)").arg(table.qualifiedName(), columns.join(",\n  "));
    for (const Index& index : table.indexes) {
        QStringList parts;
        for (const QString& name : index.fields) {
            // An entry written as ifnull(field, '') indexes an empty field as an empty text.
            static const QRegularExpression emptyAsTextRe(R"(^ifnull\((\w+), ''\)$)");
            // The field name inside an ifnull entry is taken from the match and quoted like any
            // other.
            if (QRegularExpressionMatch m = emptyAsTextRe.match(name); m.hasMatch()) {
                parts << QString("ifnull(%1, '')").arg(quoted(m.captured(1)));
                continue;
            }
            // A name that matches no field gives nullptr, and the name is then quoted as it
            // stands, without ifnull.
            const Field* f = table.field(name);
            // An empty key field counts as a value, as in the tables the post's software
            // keeps: two rows that differ only by empty against empty collide.
            bool nullable = f && f->type != FieldType::AutoInc;
            // For the Dept Spo key, I_nom stays plain while Nom, F_to and the rest become
            // ifnull("F_to", ''). Non-unique indexes always use the plain column.
            parts << (index.unique && nullable ? QString("ifnull(%1, '')").arg(quoted(name)) : quoted(name));
        }
        // In SQLite the schema goes on the index name, and the table after ON stays unqualified;
        // the index is then built on the table of that name in the same schema.
        statements << QString("CREATE %1INDEX %2.%3 ON %4 (%5)")
                          .arg(index.unique ? "UNIQUE " : "", quoted(schemaName(table.alias)),
                               quoted(indexName(table, index)), quoted(table.name), parts.join(", "));
    }
    return statements;
}

} // namespace schema
