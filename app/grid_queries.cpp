#include "app/grid_queries.h"

namespace grids {
namespace {

// A shown column: a field of the table, or a looked-up value with its own caption.
struct Column {
    QString field;     // field of the table, or empty for a lookup
    QString lookupSql; // expression for a lookup column
    QString caption;   // overrides the field's caption when set
    schema::FieldType lookupType = schema::FieldType::Alpha;
    GridShow show = GridShow::Plain;
};

Column f(const char* field) {
    return {field, {}, {}};
}
Column lookup(const char* caption, QString sql) {
    return {{}, std::move(sql), caption};
}
Column money(const char* field) {
    return {field, {}, {}, schema::FieldType::Number, GridShow::Money};
}
Column yesNo(const char* field, const char* caption = "") {
    return {field, {}, caption, schema::FieldType::Alpha, GridShow::YesNo};
}
// A field whose layout caption is only its own name gets a readable one in grids.
Column named(const char* field, const char* caption) {
    return {field, {}, caption};
}

// The fields that hold roubles and kopecks, shown with two decimals.
bool isMoney(const QString& field) {
    static const QStringList money{"Amount", "Summa", "Cena", "Np"};
    return money.contains(field);
}

// A large grid names the fields an index of its table keeps in order (after the
// fixed fields of its WHERE): only those sort, and the search looks up the start of
// their texts. A small grid, indexed empty, sorts and searches every column.
GridQuery build(const schema::Table& table, const std::vector<Column>& columns, const QString& tail,
                QVariantList params = {}, const QStringList& indexed = {}) {
    GridQuery q;
    q.prefixSearch = !indexed.isEmpty();
    QStringList select{"t.rowid"};
    for (const Column& c : columns) {
        q.shows << (isMoney(c.field) ? GridShow::Money : c.show);
        q.sortable << (indexed.isEmpty() || indexed.contains(c.field));
        if (c.field.isEmpty()) {
            select << c.lookupSql;
            q.captions << c.caption;
            q.types << c.lookupType;
            continue;
        }
        const schema::Field* field = table.field(c.field);
        Q_ASSERT(field);
        select << "t." + schema::quoted(field->name);
        q.captions << (c.caption.isEmpty() ? field->caption : c.caption);
        q.types << field->type;
    }
    QString where = tail;
    if (const qsizetype at = tail.indexOf("ORDER BY "); at >= 0) {
        where = tail.left(at).trimmed();
        q.order = tail.mid(at + 9).trimmed();
    }
    q.sql = QString("SELECT %1 FROM %2 t %3").arg(select.join(", "), table.qualifiedName(), where).trimmed();
    q.params = std::move(params);
    return q;
}

// The visible fields of a table in their declared order.
std::vector<Column> visibleFields(const schema::Table& table) {
    std::vector<Column> columns;
    for (const schema::Field& field : table.fields)
        if (!field.hidden && !field.caption.isEmpty())
            columns.push_back({field.name, {}, {}});
    return columns;
}

const schema::Table& spo(const char* name) {
    return schema::table(schema::Alias::Spo, QString(name));
}
const schema::Table& dept(const char* name) {
    return schema::table(schema::Alias::Dept, QString(name));
}

} // namespace

GridQuery postOffices() {
    return build(spo("POST"), visibleFields(spo("POST")), "ORDER BY t.rowid");
}

GridQuery banks() {
    return build(spo("N_bank"), visibleFields(spo("N_bank")), "ORDER BY t.rowid");
}

GridQuery clients(bool showAccount) {
    std::vector<Column> columns;
    if (showAccount)
        columns.push_back(f("L_sh"));
    for (const char* name : {"F_to", "I_to", "O_to", "Ind", "Ind_name", "Obl_to", "Raion_to", "Gor_to",
                             "Ul_to", "Dom_to", "K_to", "Kv_to"})
        columns.push_back(f(name));
    columns.push_back(yesNo("Vip", "VIP"));
    columns.push_back(f("TEL_POL"));
    columns.push_back(named("EL_ADR", "Эл. адрес"));
    // Shown in the order of the client key, read along its index so that a large
    // base opens without sorting it first.
    return build(spo("KLIENT"), columns,
                 "ORDER BY ifnull(t.L_sh, ''), ifnull(t.F_to, ''), ifnull(t.I_to, ''), ifnull(t.O_to, ''), "
                 "ifnull(t.Iso, '')",
                 {}, {"L_sh", "F_to", "Ind", "Gor_to"});
}

GridQuery organisation() {
    std::vector<Column> columns;
    for (const char* name : {"UNN", "Okpo", "Firm_N", "Kod", "A_count", "Bank", "P_discount", "Ind", "Gor_to",
                             "Obl_to", "Raion_to", "Ul_to", "Dom_to", "K_to"})
        columns.push_back(f(name));
    columns.push_back(yesNo("NdsTar", "Без НДС"));
    columns.push_back(named("TEL_OTPR", "Телефон отправителя"));
    columns.push_back(yesNo("OCC_TEL", "Лицевые счета клиентов"));
    columns.push_back(named("EL_ADR", "Эл. адрес"));
    return build(spo("FIRM_N"), columns, "ORDER BY t.rowid");
}

GridQuery lists() {
    std::vector<Column> columns{
        f("List"),
        f("Date"),
        money("Amount"),
        lookup("Вид ПО", "(SELECT k.Tpo FROM Tarify.T_po k WHERE k.I_po = t.Pr LIMIT 1)"),
        lookup("Направление",
               "(SELECT d.Direction FROM Spo.Direction d WHERE d.N_direction = t.N_po LIMIT 1)"),
        yesNo("Dog"),
        yesNo("Npnoc")};
    return build(dept("List"), columns, "ORDER BY t.List, ifnull(t.UNN, '')", {}, {"List", "Date", "Amount"});
}

GridQuery users() {
    GridQuery q;
    q.sql =
        "SELECT s.rowid, s.User_soft, '********', u.\"User\" FROM main.User_soft s "
        "JOIN main.\"User\" u ON u.N_u = s.\"User\" ORDER BY s.\"User\", s.User_soft, u.\"User\", s.rowid";
    q.captions = {"Пользователь", "Пароль", "Права доступа"};
    q.types = {schema::FieldType::Alpha, schema::FieldType::Alpha, schema::FieldType::Alpha};
    return q;
}

GridQuery items(int list) {
    std::vector<Column> columns;
    for (const char* name : {"Nom", "F_to", "I_to", "O_to", "To_str", "Ind", "Ind_name", "Obl_to", "Raion_to",
                             "Gor_to", "Ul_to", "K_to", "Dom_to", "Kv_to", "Mas"})
        columns.push_back(f(name));
    columns.push_back(money("Summa"));
    columns.push_back(f("Data"));
    columns.push_back(f("Time"));
    // The notice by its name; a code the notice table does not know shows as it is.
    columns.push_back(lookup("Уведомление",
                             "ifnull((SELECT n.Notice FROM Tarify.Notice n WHERE n.N_notice = t.Uved "
                             "LIMIT 1), t.Uved)"));
    columns.push_back(named("Iso", "Код страны"));
    columns.push_back(money("Cena"));
    columns.push_back(money("Np"));
    columns.push_back(
        lookup("Особые отметки", "(SELECT m.Mark FROM Tarify.MARK m WHERE m.N_mark = t.Pravit LIMIT 1)"));
    columns.push_back(named("Comments", "Комментарий"));
    columns.push_back(f("TEL_POL"));
    return build(dept("Spo"), columns, "WHERE t.List = ? ORDER BY t.I_nom", {list},
                 {"Nom", "F_to", "Ind", "Gor_to", "Summa"});
}

} // namespace grids
