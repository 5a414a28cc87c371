#pragma once

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>

class Storage;

// Texts are searched ignoring case by comparing their folded (upper-cased) forms:
// client names and accounts are stored folded, and the store's tv_fold function
// folds the texts of the small directories the same way.
QString foldText(const QString& text);

// The texts whose folded form begins with a prefix are those from the folded prefix
// up to, not including, end: the prefix with its last character raised by one.
// end is empty when no text bounds the range (an empty prefix matches every text).
struct PrefixRange {
    QString from;
    QString end;
};
PrefixRange prefixRange(const QString& prefix);
// Adds to a statement's conditions, with their values, that the folded text of
// expression begins with prefix.
void addPrefixCondition(QStringList& conditions, QVariantList& values, const QString& expression,
                        const QString& prefix);

// A directory row as the address lookups of the client card see it.
struct CountryRow {
    qint64 N_country = -1;
    QString Country;
    QString ISO;
    QString Pr_land; // the country's direction as text: "1" the home country, "2" the CIS, "3" far abroad
    int Group = 0;
    bool isHome() const { return Pr_land.trimmed() == "1"; }
};

// A settlement of the postcode index: its classifier code and name.
struct SettlementRow {
    QString Soato;
    QString Name;
};

// One hit of a client name search: the client and the stored text that completes the field.
struct NameCompletion {
    qint64 ID_kl = -1;
    QString text;
};

// Completion while typing: each search ignores case, matches by prefix and takes
// the alphabetically first hit, so that what the user sees next is predictable and
// a search stays a short walk along an index however large the client base grows.
// The statements are prepared once and reused: a lookup runs on every keystroke.
class ClientLookup {
public:
    explicit ClientLookup(Storage& storage);

    // A client whose surname begins with typed.
    std::optional<NameCompletion> surname(const QString& typed);
    // A client whose surname begins with surname and whose first name begins with typed.
    std::optional<NameCompletion> firstName(const QString& surname, const QString& typed);
    // The same for surname, first name and patronymic; the text is the patronymic.
    std::optional<NameCompletion> patronymic(const QString& surname, const QString& firstName,
                                             const QString& typed);
    // A client whose account number (L_sh) begins with typed; the text is the account.
    std::optional<NameCompletion> account(const QString& typed);
    // Limits the client searches above to the clients of one direction (I_strana), as the item entry
    // window offers only the addressees its list can go to; 0, the default, searches every client.
    void limitToDirection(int direction) { m_direction = direction; }

    // A country whose name begins with typed; with Pr_land set, only among the
    // countries of that direction.
    std::optional<CountryRow> country(const QString& typed, const QString& Pr_land = {});
    // A settlement of the postcode index whose name begins with typed; with a
    // postcode set, only among that postcode's settlements.
    std::optional<SettlementRow> settlement(const QString& typed, const QString& postcode = {});

private:
    // Each kind of search keeps one statement per shape: which of its ranges have an
    // end and whether its filter is set.
    static constexpr int kCountryShape = 1 << 8;
    static constexpr int kSettlementShape = 1 << 9;
    static constexpr int kAccountShape = 1 << 10;
    static constexpr int kDirectionShape = 1 << 11;

    std::optional<NameCompletion> names(const QStringList& prefixes);
    // Adds the direction the client searches are limited to, if any, to a statement's conditions, and
    // returns the shape bit that tells such a statement from the unlimited one.
    int limitDirection(QStringList& conditions, QVariantList& values) const;
    // The statement of a shape, prepared from sql() on first use, executed with values
    // bound. The caller reads its rows and finishes it.
    QSqlQuery& execute(int shape, const std::function<QString()>& sql, const QVariantList& values);

    Storage& m_storage;
    std::map<int, QSqlQuery> m_statements;
    int m_direction = 0;
};
