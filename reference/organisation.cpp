/*
 * Checks, loads and stores the sending organisation records of Spo.FIRM_N, and passes a stored
 * record's switches to the session. The kTexts table drives the text columns of both load and
 * store, so the SELECT list, the INSERT and UPDATE column lists and the member each value lands in
 * all keep one order. The card runs CloseForm before store, which trims texts but checks nothing.
 * applyOrganisation follows a successful store.
 */
#include "reference/organisation.h"

#include "core/codes.h"
#include "core/common.h"
#include "core/errors.h"
#include "core/number_text.h"
#include "core/session.h"
#include "core/storage.h"
#include "reference/clients.h"
#include "reference/reference_messages.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace {

// A discount is a percent from 0 to 100; an empty field means none.
bool isDiscount(const QString& text) {
    // Matches texts made only of zeros and the decimal separator, such as "0" or "00". These are
    // the only texts allowed to give a value of 0.
    static const QRegularExpression zero(QStringLiteral("^[0%1]+$").arg(kDecimalSeparator));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return true;
    const double value = SafeStrToFloat(trimmed);
    // A result of 0 is accepted only from such a text, so a text that yields 0 without being
    // written as zero is refused. Any other value must lie from 0 to 100: 100 passes, while 101 or
    // -5 is refused.
    return (value != 0 || zero.match(trimmed).hasMatch()) && value >= 0 && value <= 100;
}

// The text fields of the card with the stored fields they show.
const std::pair<const char*, QString Organisation::*> kTexts[] = {
    {"UNN", &Organisation::UNN},         {"Okpo", &Organisation::Okpo},
    {"Firm_N", &Organisation::Firm_N},   {"Kod", &Organisation::Kod},
    {"A_count", &Organisation::A_count}, {"Bank", &Organisation::Bank},
    {"Ind", &Organisation::Ind},         {"Gor_to", &Organisation::Gor_to},
    {"Obl_to", &Organisation::Obl_to},   {"Raion_to", &Organisation::Raion_to},
    {"Ul_to", &Organisation::Ul_to},     {"Dom_to", &Organisation::Dom_to},
    {"K_to", &Organisation::K_to},       {"TEL_OTPR", &Organisation::TEL_OTPR},
    {"EL_ADR", &Organisation::EL_ADR}};

} // namespace

std::optional<OrganisationRefusal> CloseForm(const Organisation& o) {
    // A size of 8 or less is refused, so the UNN needs at least 9 characters; the card's field
    // takes 9, so in practice it needs exactly 9.
    if (o.UNN.trimmed().size() <= 8)
        return OrganisationRefusal{reference_messages::kUnnWrong, OrganisationField::UNN};
    if (o.Firm_N.trimmed().isEmpty())
        return OrganisationRefusal{reference_messages::kNameMissing, OrganisationField::Firm_N};
    if (o.Ind.trimmed().isEmpty())
        return OrganisationRefusal{reference_messages::kPostcodeMissing, OrganisationField::Ind};
    // In the same way, the account needs at least 28 characters, which is the full length of the
    // card's field.
    if (o.A_count.trimmed().size() <= 27)
        return OrganisationRefusal{reference_messages::kAccountWrong, OrganisationField::A_count};
    if (!isDiscount(o.P_discount))
        return OrganisationRefusal{reference_messages::kDiscountWrong, OrganisationField::P_discount};
    // The phone is checked when the user leaves it; a phone typed and never left
    // must not slip through either. A card without a phone may be stored.
    if (!o.TEL_OTPR.trimmed().isEmpty() && !isFullPhone(o.TEL_OTPR))
        return OrganisationRefusal{reference_messages::kPhoneRefusal, OrganisationField::TEL_OTPR};
    return std::nullopt;
}

Organisations::Organisations(Storage& storage) : m_storage(storage) {}

std::optional<Organisation> Organisations::load(qint64 rowId) {
    QStringList fields;
    for (auto [field, member] : kTexts)
        fields << field;
    // The column order here, the kTexts columns followed by the five switches, is the order in
    // which the reads below take the values.
    QSqlQuery q = m_storage.exec(
        QString("SELECT %1, P_discount, L_sh, Prn_name, B_Firm, S_Dogovor FROM Spo.FIRM_N WHERE rowid = ?")
            .arg(fields.join(", ")),
        {rowId});
    if (!q.next())
        return std::nullopt;
    Organisation o;
    int column = 0;
    for (auto [field, member] : kTexts)
        o.*member = q.value(column++).toString();
    // A stored null discount shows as an empty field; any number is turned back into number text
    // for the card.
    o.P_discount = q.value(column).isNull() ? QString() : generalNumberText(q.value(column).toDouble());
    ++column;
    o.L_sh = q.value(column++).toInt();
    o.Prn_name = q.value(column++).toInt();
    o.B_Firm = q.value(column++).toInt();
    // S_Dogovor is stored as an integer, and any nonzero value means on.
    o.S_Dogovor = q.value(column++).toInt() != 0;
    return o;
}

qint64 Organisations::store(const Organisation& organisation, std::optional<qint64> rowId) {
    const Organisation& o = organisation;
    QStringList columns;
    QVariantList values;
    for (auto [field, member] : kTexts) {
        columns << field;
        // A text that is empty after trimming is stored as none, through storedText.
        values << storedText((o.*member).trimmed());
    }
    columns << "P_discount"
            << "L_sh"
            << "Prn_name"
            << "B_Firm"
            << "S_Dogovor";
    // The discount is stored as a number, and the switches go as 0 or 1.
    values << SafeStrToFloat(o.P_discount) << o.L_sh << o.Prn_name << o.B_Firm << (o.S_Dogovor ? 1 : 0);
    // Without a row this is a new record, and its row comes from the insert.
    if (!rowId) {
        QSqlQuery q =
            m_storage.exec(QString("INSERT INTO Spo.FIRM_N (%1) VALUES (%2)")
                               .arg(columns.join(", "), QStringList(columns.size(), "?").join(", ")),
                           values);
        return q.lastInsertId().toLongLong();
    }
    // For an update each column becomes an assignment. The row id is appended last so that it
    // binds to the WHERE placeholder after all the SET values.
    for (QString& column : columns)
        column += " = ?";
    values << *rowId;
    QSqlQuery q =
        m_storage.exec(QString("UPDATE Spo.FIRM_N SET %1 WHERE rowid = ?").arg(columns.join(", ")), values);
    // If no row changed, the record is gone; the user is told so rather than having it inserted
    // again.
    if (q.numRowsAffected() != 1)
        throw UserError(reference_messages::kOrganisationGone);
    return *rowId;
}

int Organisations::count() {
    return m_storage.scalar("SELECT count(*) FROM Spo.FIRM_N").toInt();
}

void Organisations::remove(qint64 rowId) {
    // The count and the delete share one transaction, which is committed only when the count
    // allows the delete.
    Storage::Transaction tx(m_storage);
    // With fewer than two records the last one would go, so the deletion is refused and the throw
    // leaves the transaction uncommitted.
    if (count() < 2)
        throw UserError(reference_messages::kLastOrganisation);
    m_storage.exec("DELETE FROM Spo.FIRM_N WHERE rowid = ?", {rowId});
    tx.commit();
}

void applyOrganisation(const Organisation& organisation, Storage& storage, Session& session) {
    session.vipContract = organisation.S_Dogovor;
    // AutoL_sh is set first because Klient_Lsh computes into the same session. With automatic
    // accounts off, no next number is computed.
    session.AutoL_sh = organisation.L_sh;
    if (session.AutoL_sh == codes::kOn)
        Klient_Lsh(storage, session);
    session.NoAdrControl = organisation.Prn_name;
}
