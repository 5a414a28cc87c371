/*
 * Reads and writes the clients of Spo.KLIENT and the country, postcode and settlement directories
 * the client card uses. clientRecord puts a card into its stored form, trimmed and with the names
 * and address words upper-cased. store writes that record column by column from the kTexts and
 * kNumbers tables, and load reads the same columns back in the same order. findDuplicate searches
 * for a stored client that matches a card, and Klient_Lsh puts the next free automatic account
 * number into the session.
 */
#include "reference/clients.h"

#include "core/common.h"
#include "core/errors.h"
#include "core/session.h"
#include "core/storage.h"
#include "reference/reference_messages.h"

#include <QSqlQuery>

namespace {

// A field the duplicate check compares, with the card's trimmed value.
struct Probe {
    const char* column;
    QString value;
    bool integer = false;
};

// The account probe comes first and only when the card has an account field. Without a chosen
// country, the ISO code and direction are empty texts, so the first search of findDuplicate skips
// them.
QList<Probe> probes(const ClientCard& card) {
    QList<Probe> list;
    if (card.withAccount)
        list << Probe{"L_sh", card.account.trimmed()};
    // Both values come from the chosen country row rather than the typed country name; that name
    // is probed separately as Strana.
    const QString iso = card.countryRow ? card.countryRow->ISO.trimmed() : QString();
    const QString direction = card.countryRow ? card.countryRow->Pr_land.trimmed() : QString();
    list << Probe{"F_to", card.surname.trimmed()} << Probe{"I_to", card.firstName.trimmed()}
         << Probe{"O_to", card.patronymic.trimmed()} << Probe{"Iso", iso}
         << Probe{"Strana", card.country.trimmed()} << Probe{"Ind", card.postcode.trimmed()}
         << Probe{"Ind_name", card.postOffice.trimmed()} << Probe{"Gor_to", card.settlement.trimmed()}
         << Probe{"Obl_to", card.region.trimmed()} << Probe{"Raion_to", card.district.trimmed()}
         << Probe{"Ul_to", card.street.trimmed()} << Probe{"Dom_to", card.house.trimmed()}
         << Probe{"K_to", card.block.trimmed()} << Probe{"Kv_to", card.flat.trimmed()}
         << Probe{"I_strana", direction, true} << Probe{"Vip", card.vip ? "1" : "0", true}
         << Probe{"TEL_POL", card.phone.trimmed()};
    return list;
}

// The fields the card writes, with the record's members that hold them.
const std::pair<const char*, QString ClientRecord::*> kTexts[] = {
    {"F_to", &ClientRecord::F_to},         {"I_to", &ClientRecord::I_to},
    {"O_to", &ClientRecord::O_to},         {"Iso", &ClientRecord::Iso},
    {"Strana", &ClientRecord::Strana},     {"Ind", &ClientRecord::Ind},
    {"Ind_name", &ClientRecord::Ind_name}, {"Gor_to", &ClientRecord::Gor_to},
    {"Obl_to", &ClientRecord::Obl_to},     {"Raion_to", &ClientRecord::Raion_to},
    {"Ul_to", &ClientRecord::Ul_to},       {"Dom_to", &ClientRecord::Dom_to},
    {"K_to", &ClientRecord::K_to},         {"Kv_to", &ClientRecord::Kv_to},
    {"Tip_N", &ClientRecord::Tip_N},       {"TEL_POL", &ClientRecord::TEL_POL}};
const std::pair<const char*, int ClientRecord::*> kNumbers[] = {{"Vip", &ClientRecord::Vip},
                                                                {"I_strana", &ClientRecord::I_strana},
                                                                {"G_strana", &ClientRecord::G_strana}};

CountryRow countryOf(const QSqlQuery& q) {
    return {q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
            q.value(4).toInt()};
}

const char* const kCountryFields = "N_country, Country, ISO, Pr_land, \"Group\"";

} // namespace

// An empty text is bound as a null string and so is stored as NULL. This is why the lookups
// compare ifnull(column, '') rather than the column itself.
QVariant storedText(const QString& text) {
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

bool isFullPhone(const QString& phone) {
    return phone.trimmed().size() == kPhoneLength;
}

// The account is copied as typed, neither trimmed nor upper-cased, and only when the card shows
// it. House, block and flat are trimmed but keep their case. I_strana is the direction text read
// as a number, so "2" becomes 2.
ClientRecord clientRecord(const ClientCard& card) {
    auto upper = [](const QString& text) { return UpperCaseRus(text.trimmed()); };
    ClientRecord r;
    if (card.withAccount)
        r.L_sh = card.account;
    r.F_to = upper(card.surname);
    r.I_to = upper(card.firstName);
    r.O_to = upper(card.patronymic);
    if (card.countryRow) {
        r.Iso = card.countryRow->ISO.trimmed();
        r.I_strana = SafeStrToInt(card.countryRow->Pr_land.trimmed());
        r.G_strana = card.countryRow->Group;
    }
    r.Strana = upper(card.country);
    r.Ind = card.postcode.trimmed();
    r.Ind_name = upper(card.postOffice);
    r.Gor_to = upper(card.settlement);
    r.Obl_to = upper(card.region);
    r.Raion_to = upper(card.district);
    r.Ul_to = upper(card.street);
    r.Dom_to = card.house.trimmed();
    r.K_to = card.block.trimmed();
    r.Kv_to = card.flat.trimmed();
    r.Vip = card.vip ? 1 : 0;
    r.Tip_N = card.Tip_N;
    r.TEL_POL = card.phone.trimmed();
    return r;
}

Clients::Clients(Storage& storage) : m_storage(storage) {}

// Column 0 is ID_kl, column 1 is L_sh, and the kTexts and then the kNumbers columns follow from 2.
// With 16 texts, Vip is read from column 18.
std::optional<ClientRecord> Clients::load(qint64 ID_kl) {
    QStringList fields{"ID_kl", "L_sh"};
    for (auto [field, member] : kTexts)
        fields << field;
    for (auto [field, member] : kNumbers)
        fields << field;
    QSqlQuery q =
        m_storage.exec(QString("SELECT %1 FROM Spo.KLIENT WHERE ID_kl = ?").arg(fields.join(", ")), {ID_kl});
    if (!q.next())
        return std::nullopt;
    ClientRecord r;
    r.ID_kl = q.value(0).toLongLong();
    r.L_sh = q.value(1).toString();
    int column = 2;
    for (auto [field, member] : kTexts)
        r.*member = q.value(column++).toString();
    for (auto [field, member] : kNumbers)
        r.*member = q.value(column++).toInt();
    return r;
}

// The first search compares only the filled fields, each by folded prefix, so an empty field
// matches anything. For example, surname "ИВ" with the other texts empty matches any client whose
// surname begins with ИВ and whose Vip flag matches. Vip is never empty, so the WHERE clause
// always has at least one condition.
std::optional<qint64> Clients::findDuplicate(const ClientCard& card, std::optional<qint64> edited) {
    const QList<Probe> fields = probes(card);
    QStringList conditions;
    QVariantList values;
    for (const Probe& p : fields) {
        if (p.value.isEmpty())
            continue;
        if (p.integer) {
            // An empty flag or code reads 0.
            conditions << QString("ifnull(%1, 0) = ?").arg(p.column);
            values << SafeStrToInt(p.value);
        } else {
            addPrefixCondition(conditions, values, QString("tv_fold(%1)").arg(p.column), p.value);
        }
    }
    // When the card edits a client, that client is left out, so changing a client is not refused
    // as a copy of itself.
    if (edited) {
        conditions << "ID_kl <> ?";
        values << *edited;
    }
    QVariant found = m_storage.scalar(
        "SELECT ID_kl FROM Spo.KLIENT WHERE " + conditions.join(" AND ") + " LIMIT 1", values);
    // With no other match while editing, the second search checks whether the edited client itself
    // already holds every value of the card exactly, empty fields included. In that case its own
    // ID is returned.
    if (found.isValid() || !edited)
        return found.isValid() ? std::optional<qint64>(found.toLongLong()) : std::nullopt;

    conditions = {"ID_kl = ?"};
    values = {*edited};
    for (const Probe& p : fields) {
        if (p.integer) {
            conditions << QString("ifnull(%1, 0) = ?").arg(p.column);
            values << SafeStrToInt(p.value);
        } else {
            conditions << QString("tv_fold(%1) = ?").arg(p.column);
            values << foldText(p.value);
        }
    }
    if (m_storage.scalar("SELECT ID_kl FROM Spo.KLIENT WHERE " + conditions.join(" AND "), values).isValid())
        return edited;
    return std::nullopt;
}

// The columns and values are built once and used either as an INSERT list or, with " = ?" added to
// each column, as the SET list of an UPDATE.
qint64 Clients::store(const ClientCard& card, std::optional<qint64> edited) {
    const ClientRecord r = clientRecord(card);
    QStringList columns;
    QVariantList values;
    // Without an account field, L_sh is not written at all, so an edit keeps the stored account.
    if (card.withAccount) {
        columns << "L_sh";
        values << storedText(r.L_sh);
    }
    for (auto [field, member] : kTexts) {
        columns << field;
        values << storedText(r.*member);
    }
    for (auto [field, member] : kNumbers) {
        columns << field;
        values << r.*member;
    }
    if (!edited) {
        QSqlQuery q =
            m_storage.exec(QString("INSERT INTO Spo.KLIENT (%1) VALUES (%2)")
                               .arg(columns.join(", "), QStringList(columns.size(), "?").join(", ")),
                           values);
        return q.lastInsertId().toLongLong();
    }
    for (QString& column : columns)
        column += " = ?";
    // The ID is bound last, to the placeholder of the WHERE clause that follows the SET list.
    values << *edited;
    QSqlQuery q =
        m_storage.exec(QString("UPDATE Spo.KLIENT SET %1 WHERE ID_kl = ?").arg(columns.join(", ")), values);
    // No row changed means the client was removed while the card was open; the store is refused
    // with a message instead of reporting success.
    if (q.numRowsAffected() != 1)
        throw UserError(reference_messages::kClientGone);
    return *edited;
}

void Clients::remove(qint64 ID_kl) {
    m_storage.exec("DELETE FROM Spo.KLIENT WHERE ID_kl = ?", {ID_kl});
}

// The countries are sorted by folded name and then by number, which is the same order the country
// lookup walks. A Pr_land of " 2 " selects the same rows as "2".
QList<CountryRow> Clients::countries(const QString& Pr_land) {
    QString sql = QString("SELECT %1 FROM Spo.Country").arg(kCountryFields);
    QVariantList values;
    if (!Pr_land.isEmpty()) {
        sql += " WHERE trim(Pr_land) = ?";
        values << Pr_land.trimmed();
    }
    QSqlQuery q = m_storage.exec(sql + " ORDER BY tv_fold(Country), N_country", values);
    QList<CountryRow> rows;
    while (q.next())
        rows << countryOf(q);
    return rows;
}

// When several countries share an ISO code, the one with the lowest N_country is taken.
std::optional<CountryRow> Clients::countryByIso(const QString& iso) {
    QSqlQuery q = m_storage.exec(
        QString("SELECT %1 FROM Spo.Country WHERE ISO = ? ORDER BY N_country LIMIT 1").arg(kCountryFields),
        {iso.trimmed()});
    return q.next() ? std::optional<CountryRow>(countryOf(q)) : std::nullopt;
}

// The region and district are taken from the first settlement row of the postcode only. The post
// office is looked up only when the postcode has at least one settlement, so an unknown postcode
// returns an empty address.
PostcodeAddress Clients::postcode(const QString& postcode) {
    PostcodeAddress address;
    QSqlQuery q = m_storage.exec(
        "SELECT Soato, Name, Obl, Raion FROM Spo.SOATO WHERE Post = ? ORDER BY rowid", {postcode});
    while (q.next()) {
        if (address.settlements.isEmpty()) {
            // Regions are written "Минская область": the card keeps the first word.
            const QString region = q.value(2).toString();
            const qsizetype blank = region.indexOf(' ');
            // The trailing blank is kept, so "Минская область" becomes "Минская " with a space. A
            // region of one word yields an empty region.
            address.region = blank < 0 ? QString() : region.left(blank + 1);
            address.district = q.value(3).toString();
        }
        address.settlements << SettlementRow{q.value(0).toString(), q.value(1).toString()};
    }
    if (!address.settlements.isEmpty())
        address.postOffice =
            m_storage
                .scalar("SELECT Obj_nm FROM Spo.POST WHERE Postindx = ? ORDER BY rowid LIMIT 1", {postcode})
                .toString();
    return address;
}

QList<SettlementRow> Clients::settlements() {
    QSqlQuery q = m_storage.exec("SELECT Soato, Name FROM Spo.CITY ORDER BY tv_fold(Name), rowid");
    QList<SettlementRow> rows;
    while (q.next())
        rows << SettlementRow{q.value(0).toString(), q.value(1).toString()};
    return rows;
}

// The type is trimmed, given a trailing dot and cut to five characters. A three-letter type "abc"
// becomes "abc.", while a six-letter type keeps its first five letters and loses the dot. An
// unknown code, or an empty type, yields an empty text.
QString Clients::Tip_N(const QString& soato) {
    const QString type =
        m_storage.scalar("SELECT Tip FROM Spo.CITY WHERE Soato = ? ORDER BY rowid LIMIT 1", {soato})
            .toString()
            .trimmed();
    // The stored field holds five characters.
    return type.isEmpty() ? QString() : (type + '.').left(5);
}

// The search starts at the client count plus one and steps past every number that is already an
// account. With 120 clients, where 121 is taken and 122 is free, the result is 122. The session
// keeps the number both as a number and as its text.
void Klient_Lsh(Storage& storage, Session& session) {
    int number = storage.scalar("SELECT count(*) FROM Spo.KLIENT").toInt() + 1;
    // The account is the first field of the client key, whose index answers this at once.
    while (
        storage
            .scalar("SELECT 1 FROM Spo.KLIENT WHERE ifnull(L_sh, '') = ? LIMIT 1", {QString::number(number)})
            .isValid())
        ++number;
    session.NextL_sh = {number, QString::number(number)};
}
