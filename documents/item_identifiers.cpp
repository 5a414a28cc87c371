/*
 * Builds, checks and hands out item identifiers of two letters, an eight-digit serial, a check
 * digit and two letters. Ranges live in Dept.Sjarlik_range, each with Next_no as the next serial
 * to try; allocateIdentifier walks them in Range_id order in one transaction, skips identifiers
 * already on a Dept.Spo row and moves Next_no past the one it gives. identifyItem decides on save
 * whether a typed identifier is checked, kept, or one allocated.
 */
#include "documents/item_identifiers.h"

#include "core/errors.h"
#include "core/storage.h"
#include "documents/document_messages.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace {

// Multipliers for the eight serial digits, the first for the leftmost digit.
constexpr int kWeights[8] = {8, 6, 4, 2, 3, 5, 9, 7};
constexpr int kLastSerial = 99999999;
// The share of the ranges used at which the user is warned to ask the post for more.
constexpr int kWarningPercent = 90;

const QRegularExpression& identifierPattern() {
    static const QRegularExpression pattern(QStringLiteral("^([A-Z]{2})([0-9]{8})([0-9])([A-Z]{2})$"));
    return pattern;
}

bool isTwoLetters(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Z]{2}$"));
    return pattern.match(text).hasMatch();
}

// exceptRowId leaves out the item being edited so it does not clash with itself; allocation passes
// -1.
bool heldByAnItem(Storage& storage, const QString& identifier, qint64 exceptRowId) {
    return storage
               .scalar("SELECT count(*) FROM Dept.Spo WHERE Sjarlik = ? AND rowid <> ?",
                       {identifier, exceptRowId})
               .toInt() > 0;
}

} // namespace

// Digits are taken from the right, so digit k from the left meets kWeights[k]; for 47312482 the
// sum is 200, 200 mod 11 is 2 and the digit is 9.
int s10CheckDigit(int serial) {
    int sum = 0;
    for (int k = 7; k >= 0; --k, serial /= 10)
        sum += (serial % 10) * kWeights[k];
    const int digit = 11 - sum % 11;
    // A remainder of 1 gives 10, written 0, and a remainder of 0 gives 11, written 5.
    return digit == 10 ? 0 : digit == 11 ? 5 : digit;
}

QString s10Identifier(const QString& letters, int serial, const QString& country) {
    return letters + QString::number(serial).rightJustified(8, u'0') +
           QString::number(s10CheckDigit(serial)) + country;
}

QString s10Problem(const QString& text) {
    const QRegularExpressionMatch m = identifierPattern().match(text);
    if (!m.hasMatch())
        return document_messages::identifierMalformed(text);
    const int serial = m.captured(2).toInt();
    if (m.captured(3).toInt() != s10CheckDigit(serial))
        return document_messages::identifierCheckDigit(text, s10CheckDigit(serial));
    return QString();
}

QList<IdentifierRange> identifierRanges(Storage& storage) {
    QSqlQuery q = storage.exec("SELECT Range_id, Letters, First_no, Last_no, Country, Next_no FROM "
                               "Dept.Sjarlik_range ORDER BY Range_id");
    QList<IdentifierRange> ranges;
    while (q.next())
        ranges << IdentifierRange{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toInt(),
                                  q.value(3).toInt(),      q.value(4).toString(), q.value(5).toInt()};
    return ranges;
}

void addIdentifierRange(Storage& storage, const QString& letters, int first, int last,
                        const QString& country) {
    if (!isTwoLetters(letters))
        throw UserError(document_messages::kRangeLetters);
    if (!isTwoLetters(country))
        throw UserError(document_messages::kRangeCountry);
    if (first < 0 || last > kLastSerial || first > last)
        throw UserError(document_messages::rangeBounds(kLastSerial));
    // The overlap check and the insert run in one transaction so both see the same ranges.
    Storage::Transaction transaction(storage);
    for (const IdentifierRange& r : identifierRanges(storage))
        if (r.letters == letters && r.country == country && first <= r.last && r.first <= last)
            throw UserError(document_messages::rangeOverlaps(r.letters, r.first, r.last, r.country));
    storage.exec("INSERT INTO Dept.Sjarlik_range (Letters, First_no, Last_no, Country, Next_no) VALUES (?, "
                 "?, ?, ?, ?)",
                 {letters, first, last, country, first});
    transaction.commit();
}

void removeIdentifierRange(Storage& storage, qint64 id) {
    Storage::Transaction transaction(storage);
    QSqlQuery q = storage.exec("SELECT Next_no - First_no FROM Dept.Sjarlik_range WHERE Range_id = ?", {id});
    if (!q.next())
        throw UserError(document_messages::kRangeGone);
    if (q.value(0).toInt() > 0)
        throw UserError(document_messages::kRangeInUse);
    storage.exec("DELETE FROM Dept.Sjarlik_range WHERE Range_id = ?", {id});
    transaction.commit();
}

std::optional<AllocatedIdentifier> allocateIdentifier(Storage& storage) {
    Storage::Transaction transaction(storage);
    const QList<IdentifierRange> ranges = identifierRanges(storage);
    // No ranges at all yields no identifier rather than an error; ranges that are all spent throw
    // below.
    if (ranges.isEmpty())
        return std::nullopt;
    qint64 total = 0, usedBefore = 0;
    for (const IdentifierRange& r : ranges) {
        total += r.size();
        usedBefore += r.used();
    }
    qint64 used = usedBefore;
    for (const IdentifierRange& r : ranges) {
        for (int serial = r.next; serial <= r.last; ++serial) {
            const QString identifier = s10Identifier(r.letters, serial, r.country);
            // Serials skipped because an item already holds them count as used too, since Next_no
            // moves past them.
            ++used;
            if (heldByAnItem(storage, identifier, -1))
                continue;
            storage.exec("UPDATE Dept.Sjarlik_range SET Next_no = ? WHERE Range_id = ?", {serial + 1, r.id});
            transaction.commit();
            AllocatedIdentifier result{identifier, QString()};
            // Warns only on the allocation that crosses the share: with 100 serials in all and 89
            // used before, this 90th gives 9000 >= 9000 while 8900 < 9000, and 10 are reported
            // left.
            if (usedBefore * 100 < total * kWarningPercent && used * 100 >= total * kWarningPercent)
                result.warning = document_messages::identifiersRunningOut(kWarningPercent, total - used);
            return result;
        }
    }
    throw UserError(document_messages::kIdentifiersExhausted);
}

void checkTypedIdentifier(Storage& storage, const QString& identifier, qint64 itemRowId) {
    if (const QString problem = s10Problem(identifier); !problem.isEmpty())
        throw UserError(problem);
    if (heldByAnItem(storage, identifier, itemRowId))
        throw UserError(document_messages::identifierTaken(identifier));
}

QString identifyItem(Storage& storage, QString& identifier, qint64 itemRowId) {
    identifier = identifier.trimmed();
    if (!identifier.isEmpty()) {
        // An existing item whose trimmed identifier is unchanged skips the checks, so an
        // identifier saved before keeps passing.
        const bool unchanged =
            itemRowId >= 0 && storage.scalar("SELECT Sjarlik FROM Dept.Spo WHERE rowid = ?", {itemRowId})
                                      .toString()
                                      .trimmed() == identifier;
        if (!unchanged)
            checkTypedIdentifier(storage, identifier, itemRowId);
        return QString();
    }
    // An existing item left empty stays empty; only a new item gets an allocated identifier, whose
    // warning is passed back.
    if (itemRowId >= 0)
        return QString();
    const std::optional<AllocatedIdentifier> allocated = allocateIdentifier(storage);
    if (!allocated)
        return QString();
    identifier = allocated->identifier;
    return allocated->warning;
}
