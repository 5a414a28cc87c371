/*
 * Builds the texts of address envelopes from the items of a list in storage and writes them out as
 * a plain text listing. composeEnvelopes finds the list by row id and selects its items,
 * optionally narrowed to one row or to one item number. It turns each row into an Envelope through
 * envelopeOf, reading the sender's lines once from the first organisation record when they are
 * asked for. envelopesText pairs each text with its place and font from a format and encodes the
 * result in Windows-1251.
 */
#include "documents/envelopes.h"

#include "core/codec.h"
#include "core/codes.h"
#include "core/common.h"
#include "core/errors.h"
#include "core/storage.h"
#include "documents/document_messages.h"

#include <QSqlQuery>

namespace {

// The item fields an envelope prints, in the order the query reads them.
enum Column {
    // The values are the positions of the fields in kItemColumns, so the two must keep the same
    // order.
    F_to,
    I_to,
    O_to,
    Ind,
    Gor_to,
    Obl_to,
    Raion_to,
    Ul_to,
    Dom_to,
    K_to,
    Kv_to,
    Pravit,
    Uved,
    Tip_N,
    Nom,
    Sjarlik
};
const QString kItemColumns = QStringLiteral(
    "S.F_to, S.I_to, S.O_to, S.Ind, S.Gor_to, S.Obl_to, S.Raion_to, S.Ul_to, S.Dom_to, S.K_to, S.Kv_to, "
    "S.Pravit, S.Uved, S.Tip_N, S.Nom, S.Sjarlik");

// "Ленинский р-н. Минская обл.": the region, the district in front of it.
QString regionLine(const QString& region, const QString& district) {
    // Example: region "Минская" and district "Ленинский" give "Ленинский р-н. Минская обл.". A
    // district alone gives "Ленинский р-н. " with a trailing blank, and both empty give an empty
    // line.
    QString line = region.isEmpty() ? QString() : region + " обл.";
    if (!district.isEmpty())
        line = district + " р-н." + " " + line;
    return line;
}

// Any code other than the two listed gives an empty text, which the painter skips.
QString markText(int mark) {
    switch (mark) {
    case codes::kCourtSummons:
        return QStringLiteral("Судебная повестка");
    case codes::kPersonalDelivery:
        return QStringLiteral("Вручить лично");
    default:
        return QString();
    }
}

QString noticeText(int notice) {
    switch (notice) {
    case codes::kSimpleNotice:
        return QStringLiteral("Простое уведомление");
    case codes::kRegisteredNotice:
        return QStringLiteral("Заказное уведомление");
    case codes::kVipNotice:
        return QStringLiteral("Электронное уведомление");
    default:
        return QString();
    }
}

// The sender's four lines from the organisation record; empty when it has none.
std::array<QString, 4> senderLines(Storage& storage) {
    // Only the first record by rowid is used. Columns are then read by position, 0 to 7, in the
    // order selected here.
    QSqlQuery q = storage.exec("SELECT Firm_N, Ul_to, Gor_to, Dom_to, K_to, Ind, Obl_to, Raion_to "
                               "FROM Spo.FIRM_N ORDER BY rowid LIMIT 1");
    if (!q.next())
        return {};
    auto t = [&q](int k) { return q.value(k).toString().trimmed(); };
    // When column 1 is empty, the street line starts from column 2 instead.
    QString street = t(1).isEmpty() ? t(2) : t(1);
    if (!t(3).isEmpty())
        street += " д. " + t(3);
    if (!t(4).isEmpty())
        street += " корп. " + t(4);
    QString town = t(5);
    if (!t(2).isEmpty())
        town += ", " + t(2);
    // The street is trimmed because it starts with " д. " or " корп. " when both of its leading
    // fields are empty.
    return {q.value(0).toString(), street.trimmed(), town, regionLine(t(6), t(7))};
}

Envelope envelopeOf(const QSqlQuery& q, const std::array<QString, 4>& sender) {
    auto t = [&q](Column c) { return q.value(c).toString().trimmed(); };
    Envelope e;
    auto set = [&e](EnvelopeText text, const QString& value) { e.texts[size_t(text)] = value; };
    e.Nom = q.value(Nom).toInt();
    set(EnvelopeText::Addressee1, t(F_to));
    // The first name alone, or the first name and the patronymic. With no first name, Addressee2
    // stays empty even when a patronymic is stored.
    if (!t(I_to).isEmpty())
        set(EnvelopeText::Addressee2, t(O_to).isEmpty() ? t(I_to) : t(I_to) + " " + t(O_to));
    if (!t(Ul_to).isEmpty())
        set(EnvelopeText::Addressee3, t(Ul_to) + ",");
    // Only the parts present are added, each with its leading separator, for example " д. 5, корп.
    // 2, кв. 14".
    QString house;
    if (!t(Dom_to).isEmpty())
        house += " д. " + t(Dom_to);
    if (!t(K_to).isEmpty())
        house += ", корп. " + t(K_to);
    if (!t(Kv_to).isEmpty())
        house += ", кв. " + t(Kv_to);
    set(EnvelopeText::Addressee4, house);
    // A settlement type leaves two blanks before the town: "220030 г.  Минск".
    QString town = t(Ind);
    // Without a settlement type the line is the index, one blank and the town, for example "220030
    // Минск".
    if (!t(Tip_N).isEmpty())
        town += " " + t(Tip_N) + ". ";
    if (!t(Gor_to).isEmpty())
        town += " " + t(Gor_to);
    set(EnvelopeText::Addressee5, town);
    set(EnvelopeText::Addressee6, regionLine(t(Obl_to), t(Raion_to)));
    set(EnvelopeText::Mark, markText(SafeStrToInt(q.value(Pravit).toString())));
    set(EnvelopeText::Notice, noticeText(SafeStrToInt(q.value(Uved).toString())));
    set(EnvelopeText::LabelTo, QStringLiteral("Каму"));
    set(EnvelopeText::LabelWhere, QStringLiteral("Куды"));
    // When the request has no sender, these four lines are all empty and so are not painted.
    for (int k = 0; k < 4; ++k)
        set(EnvelopeText(int(EnvelopeText::Sender1) + k), sender[size_t(k)]);
    set(EnvelopeText::Barcode, t(Sjarlik));
    return e;
}

QString millimetres(double value) {
    return QString::number(value, 'f', 1);
}

} // namespace

QList<Envelope> composeEnvelopes(Storage& storage, const EnvelopeRequest& request) {
    // The list's row id gives its List key, which the items reference. A missing row means the
    // list has been removed.
    QSqlQuery list = storage.exec("SELECT List FROM Dept.List WHERE rowid = ?", {request.listRowId});
    if (!list.next())
        throw UserError(document_messages::kEnvelopeListGone);
    QString sql = "SELECT " + kItemColumns + " FROM Dept.Spo S WHERE S.List = ?";
    QVariantList params{list.value(0)};
    // The two filters may apply together; each adds its condition and its parameter in the same
    // order.
    if (request.itemRowId) {
        sql += " AND S.rowid = ?";
        params << *request.itemRowId;
    }
    if (request.Nom) {
        sql += " AND S.Nom = ?";
        params << *request.Nom;
    }
    // Envelopes come out in the order the items were entered, as the grid shows them.
    QSqlQuery q = storage.exec(sql + " ORDER BY S.I_nom", params);
    // The sender lines are read once for all envelopes, and not at all when they are not to be
    // printed.
    const std::array<QString, 4> sender = request.sender ? senderLines(storage) : std::array<QString, 4>{};
    QList<Envelope> envelopes;
    while (q.next())
        envelopes << envelopeOf(q, sender);
    // An empty result names the item number when one was asked for.
    if (envelopes.isEmpty())
        throw UserError(request.Nom ? document_messages::noItemInList(*request.Nom)
                                    : document_messages::kNoItemsForEnvelopes);
    return envelopes;
}

QByteArray envelopesText(const EnvelopeFormat& format, const QString& fontFamily,
                         const QList<Envelope>& envelopes) {
    QString text =
        QStringLiteral("Конверты %1 (%2): лист %3 x %4 мм, поля %5 мм, начало %6 мм\r\n")
            .arg(format.id, format.caption, millimetres(format.pageWidth), millimetres(format.pageHeight),
                 millimetres(format.margin), millimetres(format.bandTop));
    for (qsizetype n = 0; n < envelopes.size(); ++n) {
        const Envelope& e = envelopes[n];
        // Envelopes are numbered from 1 in the listing, with the item number beside each.
        text += QStringLiteral("\r\nКонверт %1, отправление № %2\r\n").arg(n + 1).arg(e.Nom);
        for (int k = 0; k < kEnvelopeTextCount; ++k) {
            const TextPlace& p = format.places[size_t(k)];
            // Each line gives the name padded to 10 characters, then left, top, length and width
            // to one decimal, the font and its flags, and the text. For the mark on 114x162 the
            // place reads "70.0 85.0 57.0 5.0" and the font part ends with "12 bold grows".
            text += QStringLiteral("%1 %2 %3 %4 %5 | %6 %7%8%9 | %10\r\n")
                        .arg(envelopeTextName(EnvelopeText(k)).leftJustified(10), millimetres(p.left),
                             millimetres(p.top), millimetres(p.length), millimetres(p.width), fontFamily,
                             QString::number(p.pointSize), p.bold ? " bold" : "", p.grows ? " grows" : "",
                             e.texts[size_t(k)]);
        }
    }
    return codec::toWin1251(text);
}
