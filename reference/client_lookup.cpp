#include "reference/client_lookup.h"

#include "core/errors.h"
#include "core/storage.h"

#include <QSqlError>

namespace {

// The client and the completed text of the first row of a lookup, if any.
std::optional<NameCompletion> firstHit(QSqlQuery& query) {
    std::optional<NameCompletion> hit;
    if (query.next())
        hit = NameCompletion{query.value(0).toLongLong(), query.value(1).toString()};
    query.finish();
    return hit;
}

// Adds the values of the range conditions for prefixes to values; bit k of the
// result is set when the range of prefix k has an end.
int bindRanges(const QStringList& prefixes, QVariantList& values) {
    int ends = 0;
    for (int k = 0; k < prefixes.size(); ++k) {
        const PrefixRange range = prefixRange(prefixes[k]);
        values << range.from;
        if (!range.end.isEmpty()) {
            values << range.end;
            ends |= 1 << k;
        }
    }
    return ends;
}

// The range conditions on expressions whose values bindRanges gave.
QStringList rangeConditions(const QStringList& expressions, int ends) {
    QStringList conditions;
    for (int k = 0; k < expressions.size(); ++k) {
        conditions << expressions[k] + " >= ?";
        if (ends & (1 << k))
            conditions << expressions[k] + " < ?";
    }
    return conditions;
}

} // namespace

QString foldText(const QString& text) {
    // Never a null text: bound to a statement, it would be NULL, which equals nothing.
    return text.isEmpty() ? QStringLiteral("") : text.toUpper();
}

PrefixRange prefixRange(const QString& prefix) {
    PrefixRange range{foldText(prefix), {}};
    QString end = range.from;
    // A last character that cannot be raised leaves the bound to the one before it.
    while (!end.isEmpty() && end.back() == QChar(0xFFFF))
        end.chop(1);
    if (!end.isEmpty()) {
        end.back() = QChar(char16_t(end.back().unicode() + 1));
        range.end = end;
    }
    return range;
}

void addPrefixCondition(QStringList& conditions, QVariantList& values, const QString& expression,
                        const QString& prefix) {
    conditions << rangeConditions({expression}, bindRanges({prefix}, values));
}

ClientLookup::ClientLookup(Storage& storage) : m_storage(storage) {}

QSqlQuery& ClientLookup::execute(int shape, const std::function<QString()>& sql, const QVariantList& values) {
    auto it = m_statements.find(shape);
    if (it == m_statements.end()) {
        QSqlQuery query(m_storage.db());
        query.setForwardOnly(true);
        if (!query.prepare(sql()))
            throw UserError(m_storage.errorMessage(query.lastError()));
        it = m_statements.emplace(shape, std::move(query)).first;
    }
    QSqlQuery& query = it->second;
    for (int k = 0; k < values.size(); ++k)
        query.bindValue(k, values[k]);
    if (!query.exec())
        throw UserError(m_storage.errorMessage(query.lastError()));
    return query;
}

std::optional<NameCompletion> ClientLookup::names(const QStringList& prefixes) {
    static const QStringList columns{"F_to", "I_to", "O_to"};
    // Names are stored in upper case, as the card enters them, and indexed with an
    // empty name as an empty text: the folded prefixes are searched along that index.
    static const QStringList folded{"ifnull(F_to, '')", "ifnull(I_to, '')", "ifnull(O_to, '')"};
    QVariantList values;
    const int ends = bindRanges(prefixes, values);
    const int depth = int(prefixes.size());
    QStringList conditions = rangeConditions(folded.mid(0, depth), ends);
    const int limited = limitDirection(conditions, values);
    // In the order of the names index, so that the first hit is the first entry of the range.
    QSqlQuery& query = execute(
        depth << 3 | ends | limited,
        [&] {
            return QString("SELECT ID_kl, %1 FROM Spo.KLIENT WHERE %2 "
                           "ORDER BY %3, ID_kl LIMIT 1")
                .arg(columns[depth - 1], conditions.join(" AND "), folded.join(", "));
        },
        values);
    return firstHit(query);
}

std::optional<NameCompletion> ClientLookup::surname(const QString& typed) {
    return names({typed});
}

std::optional<NameCompletion> ClientLookup::firstName(const QString& surname, const QString& typed) {
    return names({surname, typed});
}

std::optional<NameCompletion> ClientLookup::patronymic(const QString& surname, const QString& firstName,
                                                       const QString& typed) {
    return names({surname, firstName, typed});
}

std::optional<NameCompletion> ClientLookup::account(const QString& typed) {
    QVariantList values;
    const int ends = bindRanges({typed}, values);
    // Accounts are kept in upper case like the names: the folded prefix's range is found along the
    // client key's index, which holds an empty account as ''.
    const QString expression = "ifnull(L_sh, '')";
    QStringList conditions = rangeConditions({expression}, ends);
    const int limited = limitDirection(conditions, values);
    QSqlQuery& query = execute(
        kAccountShape | ends << 1 | limited,
        [&] {
            return "SELECT ID_kl, L_sh FROM Spo.KLIENT WHERE " + conditions.join(" AND ") + " ORDER BY " +
                   expression + ", ID_kl LIMIT 1";
        },
        values);
    return firstHit(query);
}

int ClientLookup::limitDirection(QStringList& conditions, QVariantList& values) const {
    if (m_direction == 0)
        return 0;
    conditions << "I_strana = ?";
    values << m_direction;
    return kDirectionShape;
}

std::optional<CountryRow> ClientLookup::country(const QString& typed, const QString& Pr_land) {
    QVariantList values;
    const int ends = bindRanges({typed}, values);
    if (!Pr_land.isEmpty())
        values << Pr_land.trimmed();
    QSqlQuery& query = execute(
        kCountryShape | ends << 1 | !Pr_land.isEmpty(),
        [&] {
            QStringList conditions = rangeConditions({"tv_fold(Country)"}, ends);
            if (!Pr_land.isEmpty())
                conditions << "trim(Pr_land) = ?";
            return "SELECT N_country, Country, ISO, Pr_land, \"Group\" FROM Spo.Country WHERE " +
                   conditions.join(" AND ") + " ORDER BY tv_fold(Country), N_country LIMIT 1";
        },
        values);
    std::optional<CountryRow> hit;
    if (query.next())
        hit = CountryRow{query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString(),
                         query.value(3).toString(), query.value(4).toInt()};
    query.finish();
    return hit;
}

std::optional<SettlementRow> ClientLookup::settlement(const QString& typed, const QString& postcode) {
    QVariantList values;
    const int ends = bindRanges({typed}, values);
    if (!postcode.isEmpty())
        values << postcode;
    QSqlQuery& query = execute(
        kSettlementShape | ends << 1 | !postcode.isEmpty(),
        [&] {
            QStringList conditions = rangeConditions({"tv_fold(Name)"}, ends);
            if (!postcode.isEmpty())
                conditions << "Post = ?";
            return "SELECT Soato, Name FROM Spo.SOATO WHERE " + conditions.join(" AND ") +
                   " ORDER BY tv_fold(Name), rowid LIMIT 1";
        },
        values);
    std::optional<SettlementRow> hit;
    if (query.next())
        hit = SettlementRow{query.value(0).toString(), query.value(1).toString()};
    query.finish();
    return hit;
}
