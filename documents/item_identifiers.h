#pragma once

#include <QList>
#include <QString>
#include <optional>

class Storage;

// Item identifiers of the post: two service letters, an eight-digit serial, a check
// digit and the two-letter country code, e.g. RR123456785BY. The post allots each
// organisation ranges of serials; while a range is entered, every new item takes
// the next free identifier of the ranges, in the order they were entered.

// The check digit of an eight-digit serial (weights 8 6 4 2 3 5 9 7; 11 less the
// sum modulo 11, where 10 gives 0 and 11 gives 5).
int s10CheckDigit(int serial);

// The identifier of a serial of a range.
QString s10Identifier(const QString& letters, int serial, const QString& country);

// Empty when text is a well-formed identifier with the right check digit; else
// what is wrong with it, for the user.
QString s10Problem(const QString& text);

// A range of serials the post allotted.
struct IdentifierRange {
    qint64 id = 0;
    QString letters; // the service letters, e.g. "RR"
    int first = 0, last = 0;
    QString country; // e.g. "BY"
    int next = 0;    // the next serial not yet given out; last + 1 when the range is used up

    int size() const { return last - first + 1; }
    int used() const { return next - first; }
};

// The ranges in the order they were entered.
QList<IdentifierRange> identifierRanges(Storage& storage);

// Enters a range of serials not yet given out. Throws UserError when a field is
// wrong or the range meets one already entered for the same letters and country.
void addIdentifierRange(Storage& storage, const QString& letters, int first, int last,
                        const QString& country);

// Removes a range of which nothing was given out; a range that gave out
// identifiers stays, so that none is ever given out twice. Throws UserError.
void removeIdentifierRange(Storage& storage, qint64 id);

struct AllocatedIdentifier {
    QString identifier;
    QString warning; // set when this item brought the ranges to 90 % used
};

// Gives out the next free identifier, within the transaction of the caller, which
// also stores the item that takes it: an item not stored gives nothing out. None
// when no range is entered. Identifiers some item already holds (typed by hand) are
// passed over. Throws UserError when every range is used up, so that the item is
// not stored without the identifier it should have.
std::optional<AllocatedIdentifier> allocateIdentifier(Storage& storage);

// Checks an identifier typed by hand for an item: its check digit, and that no
// other item holds it. itemRowId is the item's own identity, or -1 for a new item.
void checkTypedIdentifier(Storage& storage, const QString& identifier, qint64 itemRowId);

// The identifier step of saving an item, within the caller's transaction: an
// identifier typed by hand is checked (when it changed), and a new item without
// one takes the next free identifier when ranges are entered. Returns the
// warning to show when the ranges are running out; throws UserError.
QString identifyItem(Storage& storage, QString& identifier, qint64 itemRowId);
