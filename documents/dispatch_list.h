#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class Storage;

// The dispatch list: the paper that goes to the post office with the items of a
// list. It is plain text in a fixed-pitch font, composed line by line into pages;
// each page is printed as a print job of its own.

// The address fields of an item from which the dispatch list builds its address texts.
struct ItemAddress {
    QString Obl_to, Raion_to, Ul_to, Dom_to, K_to, Kv_to;
};

// The three address texts of an item, each at most kAddressWidth characters.
struct AddressTexts {
    QString street; // " ул.STREET," or empty
    QString house;  // " д.1 кор.2 кв.3" or empty
    QString region; // " DISTRICT р-н, REGION обл."
};

// The width of the address column, to which each address text is cut.
constexpr int kAddressWidth = 35;

// Builds the address texts of an item. Every step of a text is cut to the address
// width before the next one extends it, so that the printed column keeps its shape.
AddressTexts addressTexts(const ItemAddress& address);

// Composes the dispatch list of a list from the store.
class DispatchList {
public:
    explicit DispatchList(Storage& storage);

    // The pages of the dispatch list of the list with that row identity: the title,
    // one block of rows per item and the closing lines with the number of items and
    // the amount, each also in words. Throws UserError when the list is gone.
    QList<QStringList> Lazer(qint64 listRowId);

    // The same in steps, so that a window stays responsive while a long list is
    // composed: begin, then compose until no item is left, then finish. Each step
    // reads its items afresh by key, holding no statement open between steps.
    // begin throws UserError when the list is gone.
    void begin(qint64 listRowId);
    int itemCount() const { return m_itemCount; } // items of the list, as counted at begin
    int composed() const { return m_count; }      // items composed so far
    // Composes up to that many more items; false when every item is composed.
    bool compose(int items);
    // The pages finished so far, for a look at them while the rest is composed.
    const QList<QStringList>& pagesSoFar() const { return m_pages; }
    // Appends the closing lines and hands the pages over.
    QList<QStringList> finish();

private:
    struct Heading;
    struct Item;

    void PrintLHead(const Heading& heading);
    void PrintLHat(int page);
    void AdresChek(const Item& item, const QString& street, const QString& house, const QString& region);
    void readMarksAndNotices();

    Storage& m_storage;
    QStringList m_buffer;          // the page being composed
    QList<QStringList> m_pages;    // the pages composed before it
    QHash<int, QString> m_notices; // notice kind → its name
    QHash<int, QString> m_marks;   // special mark → its text
    QVariant m_listNumber;         // the list being composed
    QVariant m_amount;             // and its amount
    int m_itemCount = 0;
    int m_count = 0;        // items composed
    int m_page = 1;         // the page being composed, from 1
    qint64 m_lastItem = -1; // the key of the last item composed
};

// The pages as a text file for a printer that takes plain text: Windows-1251, every
// line ended by CR LF, and a form feed before each page after the first.
QByteArray dispatchListText(const QList<QStringList>& pages);
