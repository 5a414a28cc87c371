/*
 * Lays out the dispatch list of one list as fixed-width text lines gathered into pages. begin
 * reads the list's heading, the notice and mark tables and the item count, then writes the title
 * and the first column header into the page buffer. Each compose call reads the next batch of
 * items by key and appends one bordered block per item, moving the buffer into the finished pages
 * once it is full. finish adds the closing totals and hands the pages over; Lazer runs the three
 * steps at once, and dispatchListText turns the pages into a printer's bytes.
 */
#include "documents/dispatch_list.h"

#include "core/codec.h"
#include "core/codes.h"
#include "core/common.h"
#include "core/errors.h"
#include "core/number_text.h"
#include "core/storage.h"
#include "documents/document_messages.h"
#include "documents/words.h"

#include <QSqlQuery>
#include <algorithm>
#include <limits>
#include <utility>

namespace {

// The table has eight blanks in front and seven columns between bars.
const QString kRule = QString(8, u' ') + QString(108, u'-');
// clang-format off
const QString kColumnTitles[2] = {
    "        |№ п/п|                КУДА               |            КОМУ/           | Объявл. | Вес ПО | Плата за|№ отпр|",
    "        |     |                                   | уведомление/особые отметки |ценность |   г.   | пересыл.|      |"};
// clang-format on

// A page is full when it holds this many lines or more: seventeen five-line items
// after a page header, or sixteen after the title, fill it to 90 lines.
constexpr int kFullPage = 88;
// Twelve six-line items after the title reach exactly this many lines; the next
// would make the first page too long for a sheet, so the page closes here too.
constexpr int kFullFirstPage = 82;

// A column of a table row: padded to its width but never cut, so that a long text
// widens its row instead of losing characters.
QString left(const QString& text, int width) {
    return text.leftJustified(width, u' ', false);
}
QString right(const QString& text, int width) {
    return text.rightJustified(width, u' ', false);
}

bool isBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

// Cuts to the address column's width, so an address text never widens its row the way the other
// columns may.
QString cut(const QString& text) {
    return text.left(kAddressWidth);
}

} // namespace

// The region text is always set, even from a blank region name, and corpus and flat are added even
// when the house number is blank, so the house text may open with " кор.". For Dom_to " 5 " and
// K_to "2" it is " д.5 кор.2".
AddressTexts addressTexts(const ItemAddress& a) {
    AddressTexts texts;
    texts.region = cut(" " + UpperCaseRus(a.Obl_to) + " обл.");
    if (!isBlank(a.Raion_to))
        texts.region = cut(" " + UpperCaseRus(a.Raion_to) + " р-н," + texts.region);
    if (!isBlank(a.Ul_to))
        texts.street = cut(" ул." + UpperCaseRus(a.Ul_to) + ",");
    if (!isBlank(a.Dom_to))
        texts.house = cut(" д." + UpperCaseRus(a.Dom_to.trimmed()));
    if (!isBlank(a.K_to))
        texts.house = cut(texts.house + " кор." + a.K_to.trimmed());
    if (!isBlank(a.Kv_to))
        texts.house = cut(texts.house + " кв." + a.Kv_to.trimmed());
    return texts;
}

struct DispatchList::Heading {
    QString list; // the list number
    QString vid;  // the name of the kind of items
    QString firm; // the sending organisation
};

struct DispatchList::Item {
    QString nom;
    QString F_to, I_to, O_to, Ind, Ind_name, Gor_to;
    ItemAddress address;
    double Mas = 0, Cena = 0, Summa = 0;
    int Uved = 0, Pravit = 0;
};

DispatchList::DispatchList(Storage& storage) : m_storage(storage) {}

void DispatchList::readMarksAndNotices() {
    m_notices.clear();
    m_marks.clear();
    // The first row of a code is the one that counts, as in a lookup.
    QSqlQuery notices = m_storage.exec("SELECT N_notice, Notice FROM Tarify.Notice ORDER BY rowid");
    while (notices.next())
        if (!m_notices.contains(notices.value(0).toInt()))
            m_notices.insert(notices.value(0).toInt(), notices.value(1).toString());
    QSqlQuery marks = m_storage.exec("SELECT N_mark, Mark FROM Tarify.MARK ORDER BY rowid");
    while (marks.next())
        if (!m_marks.contains(marks.value(0).toInt()))
            m_marks.insert(marks.value(0).toInt(), marks.value(1).toString());
}

void DispatchList::PrintLHead(const Heading& heading) {
    // Five lines: title, kind of items and sender, with a blank between each; with the five lines
    // of PrintLHat the first page opens with ten lines, later pages with five.
    m_buffer << CenterText("С П И С О К № " + heading.list) << QString()
             << CenterText(heading.vid + ", отправляемых в ______________________________") << QString()
             << CenterText("ОТПРАВИТЕЛЬ: " + UpperCaseRus(heading.firm.trimmed()));
}

void DispatchList::PrintLHat(int page) {
    m_buffer << QString(10, u' ') + right(" ЛИСТ " + QString::number(page), 105) + ' ' << kRule
             << kColumnTitles[0] << kColumnTitles[1] << kRule;
}

void DispatchList::AdresChek(const Item& item, const QString& street, const QString& house,
                             const QString& region) {
    QString notice;
    QString mark;
    // A mark is printed only for an item that also has a notice kind, and a mark code missing from
    // m_marks gives an empty text.
    if (item.Uved != codes::kNoNotice) {
        // A code without a row in its table prints nothing rather than some other kind's text.
        if (m_notices.contains(item.Uved))
            notice = UpperCaseRus(m_notices.value(item.Uved)) + " УВЕДОМЛЕНИЕ";
        if (item.Pravit != 0)
            mark = UpperCaseRus(m_marks.value(item.Pravit));
    }

    QStringList address;
    if (!isBlank(street))
        address << street;
    if (!isBlank(house))
        address << house;
    address << " " + UpperCaseRus(item.Gor_to) << " " + item.Ind + " " + UpperCaseRus(item.Ind_name)
            << region;
    const QStringList names = {" " + UpperCaseRus(item.F_to) + " " + UpperCaseRus(item.I_to),
                               " " + UpperCaseRus(item.O_to), " " + notice, " " + mark};

    // names always holds four rows and address three to five, so a block has four or five rows
    // plus its rule, five or six lines; value() past the end of either list gives an empty cell.
    const qsizetype rows = std::max(address.size(), names.size());
    for (qsizetype row = 0; row < rows; ++row) {
        const bool first = row == 0;
        // Only the first row carries the item's number, declared value, weight and fee; the
        // sending-number column stays blank in every row.
        m_buffer << "        |" + right(first ? item.nom + ' ' : QString(), 5) + '|' +
                        left(address.value(row), kAddressWidth) + '|' + left(names.value(row), 28) + '|' +
                        right(first ? fixedNumberText(item.Cena) : QString(), 9) + '|' +
                        right(first ? generalNumberText(item.Mas) : QString(), 8) + '|' +
                        right(first ? fixedNumberText(item.Summa) : QString(), 9) + '|' + QString(6, u' ') +
                        '|';
    }
    m_buffer << kRule;
}

QList<QStringList> DispatchList::Lazer(qint64 listRowId) {
    begin(listRowId);
    // One call reads every item, since the limit is never reached and compose then returns false.
    while (compose(std::numeric_limits<int>::max())) {
    }
    return finish();
}

void DispatchList::begin(qint64 listRowId) {
    QSqlQuery list = m_storage.exec("SELECT List, Amount, Pr FROM Dept.List WHERE rowid = ?", {listRowId});
    if (!list.next())
        throw UserError(document_messages::kListGone);
    Heading heading;
    m_listNumber = list.value(0);
    m_amount = list.value(1);
    heading.list = m_listNumber.isNull() ? QString() : QString::number(m_listNumber.toLongLong());
    // Kind name and sender come from the first matching row by rowid; with no row, the text is
    // empty.
    heading.vid =
        m_storage.scalar("SELECT Tpo FROM Tarify.T_po WHERE I_po = ? ORDER BY rowid LIMIT 1", {list.value(2)})
            .toString();
    heading.firm = m_storage.scalar("SELECT Firm_N FROM Spo.FIRM_N ORDER BY rowid LIMIT 1").toString();
    readMarksAndNotices();
    m_itemCount = m_storage.scalar("SELECT count(*) FROM Dept.Spo WHERE List = ?", {m_listNumber}).toInt();

    m_buffer.clear();
    m_pages.clear();
    m_count = 0;
    m_page = 1;
    // The smallest key, so the first compose starts at the list's first item whatever its I_nom.
    m_lastItem = std::numeric_limits<qint64>::min();
    PrintLHead(heading);
    PrintLHat(m_page);
}

bool DispatchList::compose(int itemLimit) {
    QSqlQuery items = m_storage.exec("SELECT I_nom, Nom, F_to, I_to, O_to, Ind, Ind_name, Obl_to, Raion_to, "
                                     "Gor_to, Ul_to, Dom_to, K_to, Kv_to, Mas, Cena, Summa, Uved, Pravit "
                                     "FROM Dept.Spo WHERE List = ? AND I_nom > ? ORDER BY I_nom LIMIT ?",
                                     {m_listNumber, m_lastItem, itemLimit});
    int read = 0;
    while (items.next()) {
        ++read;
        m_lastItem = items.value(0).toLongLong();
        Item item;
        const QVariant nom = items.value(1);
        item.nom = nom.isNull() ? QString() : QString::number(nom.toLongLong());
        item.F_to = items.value(2).toString();
        item.I_to = items.value(3).toString();
        item.O_to = items.value(4).toString();
        item.Ind = items.value(5).toString();
        item.Ind_name = items.value(6).toString();
        // The aggregate follows ItemAddress's member order, which is why column 9, the city, is
        // skipped here and kept apart in Gor_to.
        item.address = {items.value(7).toString(),  items.value(8).toString(),  items.value(10).toString(),
                        items.value(11).toString(), items.value(12).toString(), items.value(13).toString()};
        item.Gor_to = items.value(9).toString();
        item.Mas = items.value(14).toDouble();
        item.Cena = items.value(15).toDouble();
        item.Summa = items.value(16).toDouble();
        item.Uved = items.value(17).toInt();
        item.Pravit = items.value(18).toInt();

        const AddressTexts texts = addressTexts(item.address);
        // The test runs before an item is added, so a page closes only once it has reached the
        // threshold: after a page header, 17 five-line items give 5 + 85 = 90 lines and the 18th
        // opens a new page. The equality test looks at size alone, so any page landing on exactly
        // 82 lines closes as well.
        if (m_buffer.size() == kFullFirstPage || m_buffer.size() >= kFullPage) {
            m_pages << m_buffer;
            m_buffer.clear();
            PrintLHat(++m_page);
        }
        AdresChek(item, texts.street, texts.house, texts.region);
        ++m_count;
    }
    // A full batch may be the last one: 250 items with a limit of 100 give true, true, false; with
    // 200 items the third call reads none and returns false.
    return read == itemLimit;
}

QList<QStringList> DispatchList::finish() {
    // The closing lines stay with the last item even when the page grows longer
    // than a sheet: the printer continues them on the next sheet of the same job.
    const QString indent(12, u' ');
    m_buffer << indent + "ИТОГО: " + QString::number(m_count) + " ( " + NumberInWords(m_count) + " )"
             << indent + "ИТОГО К ОПЛАТЕ: " +
                    (m_amount.isNull() ? QString() : generalNumberText(m_amount.toDouble())) + " (" +
                    AmountInWords(m_amount.toDouble()) + ")"
             << indent + "Недозволенных к пересылке вложений нет" << QString()
             << indent + "РУКОВОДИТЕЛЬ ________________________________________" << QString()
             << indent + "ГЛ. БУХГАЛТЕР _______________________________________";
    m_pages << m_buffer;
    m_buffer.clear();
    return std::exchange(m_pages, {});
}

QByteArray dispatchListText(const QList<QStringList>& pages) {
    QString text;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        // The form feed follows the previous page's final CR LF, and the whole text is converted
        // to Windows-1251 at once.
        if (p > 0)
            text += u'\f';
        for (const QString& line : pages[p])
            text += line + QStringLiteral("\r\n");
    }
    return codec::toWin1251(text);
}
