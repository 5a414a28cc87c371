#include "widgets/grid_model.h"

#include "core/errors.h"
#include "core/number_text.h"
#include "core/storage.h"

#include <QDate>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <algorithm>

namespace {

QString likePattern(const QString& text) {
    QString escaped = text;
    escaped.replace('\\', "\\\\").replace('%', "\\%").replace('_', "\\_");
    return '%' + escaped + '%';
}

// The forms a word is stored in: as typed, upper case (client names), lower case
// and with a capital first letter. SQLite folds only Latin letters itself.
QStringList foldedForms(const QString& text) {
    QString capital = text.toLower();
    if (!capital.isEmpty())
        capital[0] = capital[0].toUpper();
    QStringList forms{text, text.toUpper(), text.toLower(), capital};
    forms.removeDuplicates();
    return forms;
}

bool isText(schema::FieldType type) {
    return type == schema::FieldType::Alpha;
}

// The first text after every text that starts with the prefix.
QString pastPrefix(QString prefix) {
    prefix.back() = QChar(prefix.back().unicode() + 1);
    return prefix;
}

// The terms of an ORDER BY, split at the commas outside parentheses and quotes.
QStringList orderTermsOf(const QString& order) {
    QStringList terms;
    int depth = 0;
    bool quoted = false;
    QString term;
    for (const QChar ch : order) {
        if (ch == '\'')
            quoted = !quoted;
        else if (!quoted && ch == '(')
            ++depth;
        else if (!quoted && ch == ')')
            --depth;
        if (ch == ',' && depth == 0 && !quoted) {
            terms << term.trimmed();
            term.clear();
        } else {
            term += ch;
        }
    }
    terms << term.trimmed();
    return terms;
}

// The query's natural order when pages can be read by key in it: ascending terms
// that the grid can select beside the query's own columns.
QStringList naturalKeyTerms(const GridQuery& query) {
    static const QRegularExpression plainSelect("^SELECT\\s", QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression direction("\\s(ASC|DESC)$", QRegularExpression::CaseInsensitiveOption);
    if (query.order.isEmpty() || !plainSelect.match(query.sql).hasMatch() ||
        query.sql.mid(7).trimmed().startsWith("DISTINCT", Qt::CaseInsensitive))
        return {};
    const QStringList terms = orderTermsOf(query.order);
    for (const QString& term : terms)
        if (term.isEmpty() || direction.match(term).hasMatch())
            return {};
    return terms;
}

QStringList columnNames(int count) {
    QStringList names;
    for (int c = 0; c < count; ++c)
        names << QStringLiteral("c%1").arg(c);
    return names;
}

} // namespace

void GridModel::show(const GridQuery& query, Storage& storage) {
    // The same grid over other rows (the items of another list) keeps its sort and search.
    if (query.captions != m_query.captions) {
        m_sortColumn = -1;
        m_sortOrder = Qt::AscendingOrder;
        m_search.clear();
    }
    m_query = query;
    m_naturalTerms = naturalKeyTerms(query);
    m_storage = &storage;
    // Showing before the reset ends, so that the views read the new columns.
    m_showing = true;
    try {
        reload();
    } catch (...) {
        close();
        throw;
    }
}

void GridModel::refresh() {
    if (m_showing)
        reload();
}

void GridModel::close() {
    ++m_generation;
    m_counted = true;
    beginResetModel();
    m_pages.clear();
    m_recent.clear();
    m_rows = 0;
    m_showing = false;
    endResetModel();
}

void GridModel::setSearch(const QString& text) {
    if (text == m_search)
        return;
    const QString previous = m_search;
    m_search = text;
    try {
        if (m_showing)
            reload();
    } catch (...) {
        m_search = previous;
        throw;
    }
}

bool GridModel::isSortable(int column) const {
    return column >= 1 && column <= m_query.captions.size() && m_query.sortable.value(column - 1, true);
}

void GridModel::sort(int column, Qt::SortOrder order) {
    if (!m_showing)
        return;
    if (column < 1 || column > m_query.captions.size())
        column = -1; // the query's own order
    else if (!isSortable(column))
        return; // no index keeps this column in order: sorting it would read the whole table
    m_sortColumn = column;
    m_sortOrder = order;
    reload();
}

// The terms the grid's order sorts by before the identity: the sorted column, or
// the natural order when pages can be read by key in it (else none).
QStringList GridModel::orderTerms() const {
    if (m_sortColumn > 0)
        return {QStringLiteral("c%1").arg(m_sortColumn)};
    QStringList terms;
    for (int k = 1; k <= m_naturalTerms.size(); ++k)
        terms << QStringLiteral("k%1").arg(k);
    return terms;
}

// The grid's statement around the query: its columns named by position (and the
// natural order's terms beside them), the search and the given conditions as a
// WHERE, then the tail. Without order terms the query's own order is kept inside.
GridModel::Statement GridModel::statement(const QString& select, const QString& tail,
                                          const QStringList& conditions, const QVariantList& conditionParams,
                                          Search search) const {
    QStringList names;
    for (int k = 1; k <= m_naturalTerms.size(); ++k)
        names << QStringLiteral("k%1").arg(k);
    names << columnNames(int(m_query.captions.size()) + 1);
    QString inner = m_query.sql;
    if (!m_naturalTerms.isEmpty())
        inner = "SELECT " + m_naturalTerms.join(", ") + ", " + m_query.sql.mid(7);
    else if (orderTerms().isEmpty() && !m_query.order.isEmpty() && !tail.isEmpty())
        inner += " ORDER BY " + m_query.order; // only where rows are read: counting along an index is faster
    Statement s;
    s.sql = QStringLiteral("WITH g(%1) AS NOT MATERIALIZED (%2) SELECT %3 FROM g")
                .arg(names.join(", "), inner, select);
    s.params = m_query.params;
    QStringList where;
    // Gathered: the identities each range finds on its own, as a narrow search is best met.
    const bool gathered = search == Search::AsFound && m_searchFindsFew;
    if (!m_search.isEmpty() && search != Search::None) {
        // A unary plus keeps SQLite from reading a range along its column's index.
        const QString along = search == Search::Scanned ? QStringLiteral("+") : QString();
        QStringList tests;
        const QStringList forms = foldedForms(m_search);
        for (int c = 0; c < m_query.types.size(); ++c) {
            if (!isText(m_query.types[c]) || (m_query.prefixSearch && !isSortable(c + 1)))
                continue;
            for (const QString& form : forms) {
                if (m_query.prefixSearch) {
                    tests << QString(gathered ? "SELECT c0 FROM g WHERE c%1 >= ? AND c%1 < ?"
                                              : "(%2c%1 >= ? AND %2c%1 < ?)")
                                 .arg(c + 1)
                                 .arg(along);
                    s.params << form << pastPrefix(form);
                } else {
                    tests << QStringLiteral("c%1 LIKE ? ESCAPE '\\'").arg(c + 1);
                    s.params << likePattern(form);
                }
            }
        }
        // A large grid's search that finds few rows gathers the identities each indexed column finds on
        // its own, together with the grid's own conditions (a list's items), so that each is one range of
        // an index; an OR of the ranges would read every row the grid's conditions leave. A search that
        // finds most rows is an OR met along the order's index: gathering them all would cost more.
        if (tests.isEmpty())
            where << QStringLiteral("0");
        else if (m_query.prefixSearch && gathered)
            where << "c0 IN (" + tests.join(" UNION ") + ')';
        else
            where << '(' + tests.join(" OR ") + ')';
    }
    where << conditions;
    s.params << conditionParams;
    if (!where.isEmpty())
        s.sql += " WHERE " + where.join(" AND ");
    if (!tail.isEmpty())
        s.sql += ' ' + tail;
    return s;
}

QVariant GridModel::scalar(const Statement& s) const {
    QSqlQuery q(m_storage->reader());
    if (!q.prepare(s.sql))
        throw UserError(m_storage->errorMessage(q.lastError()));
    for (const QVariant& p : s.params)
        q.addBindValue(p);
    if (!q.exec() || !q.next())
        throw UserError(m_storage->errorMessage(q.lastError()));
    const QVariant value = q.value(0);
    q.finish();
    return value;
}

int GridModel::count(const Statement& s) const {
    return scalar(s).toInt();
}

// Whether every range the search looks up finds at most the narrow search's rows, each counted along its
// index only that far. When one finds more, the search is wide; else the exact count tells.
bool GridModel::searchFindsFew() const {
    for (int c = 0; c < m_query.types.size(); ++c) {
        if (!isText(m_query.types[c]) || !isSortable(c + 1))
            continue;
        for (const QString& form : foldedForms(m_search)) {
            Statement s = statement(QStringLiteral("1"), QStringLiteral("LIMIT ?"),
                                    {QString("c%1 >= ? AND c%1 < ?").arg(c + 1)}, {form, pastPrefix(form)},
                                    Search::None);
            s.sql = "SELECT COUNT(*) FROM (" + s.sql + ')';
            s.params << m_bounds.narrowSearchRows + 1;
            if (count(s) > m_bounds.narrowSearchRows)
                return false;
        }
    }
    return true;
}

int GridModel::countSlices(qint64& next, qint64 last, int atMostMs) const {
    QElapsedTimer timer;
    timer.start();
    int found = 0;
    while (next <= last) {
        const qint64 end = std::min(last, next + m_bounds.countSliceRows - 1);
        found += count(statement("COUNT(*)", {}, {"c0 >= ?", "c0 <= ?"}, {next, end}, Search::Scanned));
        next = end + 1;
        if (timer.elapsed() >= atMostMs)
            break;
    }
    return found;
}

void GridModel::reload() {
    // A search of a large grid that finds many rows is counted in slices of identities; any other is
    // counted at once, a narrow one along the indexes of its ranges.
    const bool wide = m_query.prefixSearch && !m_search.isEmpty() && !searchFindsFew();
    int rows = 0;
    qint64 next = 0, last = -1;
    if (wide) {
        m_searchFindsFew = false;
        // Each end on its own, so that SQLite reads it from the end of an index instead of every row.
        const QVariant lowest = scalar(statement("MIN(c0)", {}, {}, {}, Search::None));
        if (!lowest.isNull()) {
            next = lowest.toLongLong();
            last = scalar(statement("MAX(c0)", {}, {}, {}, Search::None)).toLongLong();
        }
        rows = countSlices(next, last, m_bounds.countStepMs);
    } else {
        m_searchFindsFew = true;
        rows = count(statement("COUNT(*)"));
    }
    beginResetModel();
    ++m_generation;
    m_pages.clear();
    m_recent.clear();
    m_rows = rows;
    m_counted = next > last;
    m_countNext = next;
    m_countLast = last;
    if (!wide)
        m_searchFindsFew = rows <= m_bounds.narrowSearchRows;
    endResetModel();
    if (!m_counted)
        QTimer::singleShot(0, this, [this, generation = m_generation] { countMore(generation); });
}

// The next slices of a wide search's count; the rows they find join the grid at its end.
void GridModel::countMore(int generation) {
    if (generation != m_generation || !m_showing || m_counted)
        return;
    int found = 0;
    try {
        found = countSlices(m_countNext, m_countLast, m_bounds.countStepMs);
    } catch (const UserError&) {
        m_countNext = m_countLast + 1; // the rows counted so far stay; the next refresh says why
    }
    m_counted = m_countNext > m_countLast;
    if (found > 0) {
        // The last page may have been read short of a page while it was the end of the grid.
        if (m_rows % m_bounds.pageRows != 0) {
            m_pages.remove(m_rows / m_bounds.pageRows);
            m_recent.removeOne(m_rows / m_bounds.pageRows);
        }
        beginInsertRows({}, m_rows, m_rows + found - 1);
        m_rows += found;
        endInsertRows();
    }
    if (!m_counted)
        QTimer::singleShot(0, this, [this, generation] { countMore(generation); });
}

// The rows of a statement, read to the end. A page that cannot be read shows
// empty rows: the grid is painting, and an error box per painted cell would help
// no one. The next refresh says why.
QVector<GridModel::Row> GridModel::read(const Statement& s) const {
    QSqlQuery q(m_storage->reader());
    q.setForwardOnly(true);
    QVector<Row> rows;
    if (q.prepare(s.sql)) {
        for (const QVariant& p : s.params)
            q.addBindValue(p);
        if (q.exec()) {
            const int columns = q.record().count();
            while (q.next()) {
                Row values(columns);
                for (int c = 0; c < columns; ++c)
                    values[c] = q.value(c);
                rows.push_back(std::move(values));
            }
        }
    }
    q.finish();
    return rows;
}

// Rows counted from the start or the end of the grid's order, in reading order.
QVector<GridModel::Row> GridModel::readFromEnd(bool fromStart, qint64 offset, int limit) const {
    const QStringList columns = columnNames(int(m_query.captions.size()) + 1);
    const QStringList terms = orderTerms();
    if (terms.isEmpty()) {
        Statement s = statement(columns.join(", "), "LIMIT ? OFFSET ?");
        s.params << limit << offset;
        return read(s);
    }
    const QString direction = fromStart == gridAscending() ? " ASC" : " DESC";
    // The few rows a search finds are gathered along the searched columns' indexes and sorted: walking
    // the order's index instead would pass every row of the table to find them. A unary plus keeps
    // SQLite from reading along the order's index.
    const QString unindexed = narrowSearch() ? QStringLiteral("+") : QString();
    QStringList order;
    for (const QString& term : terms + QStringList{"c0"})
        order << unindexed + term + direction;
    Statement s =
        statement((columns + terms).join(", "), "ORDER BY " + order.join(", ") + " LIMIT ? OFFSET ?");
    s.params << limit << offset;
    return read(s);
}

// Up to `limit` rows after the key (ascending) or before it (descending), in
// reading order. The key is the order's terms and the identity of one row. Each
// step fixes the leading terms at the key's values and seeks past the next one,
// so that every statement is one range of the order's index; a NULL sorts first.
QVector<GridModel::Row> GridModel::readByKey(const QVariantList& key, bool ascending, int limit) const {
    const QStringList columns = columnNames(int(m_query.captions.size()) + 1);
    const QStringList terms = orderTerms();
    const QStringList keyed = terms + QStringList{"c0"};
    const QString select = (columns + terms).join(", ");
    const QString direction = ascending ? " ASC" : " DESC";
    QVector<Row> rows;
    for (qsizetype fixed = terms.size(); fixed >= 0 && rows.size() < limit; --fixed) {
        QStringList same;
        QVariantList sameValues;
        for (qsizetype k = 0; k < fixed; ++k) {
            same << keyed[k] + " IS ?";
            sameValues << key[k];
        }
        // With the leading terms fixed the index gives the rest in order; naming
        // them in the ORDER BY would make SQLite sort the whole range first.
        QStringList order;
        for (qsizetype k = fixed; k < keyed.size(); ++k)
            order << keyed[k] + direction;
        const QString& next = keyed[fixed];
        const QVariant& value = key[fixed];
        QList<QPair<QString, QVariantList>> steps;
        if (ascending)
            steps << (value.isNull() ? qMakePair(next + " IS NOT NULL", QVariantList{})
                                     : qMakePair(next + " > ?", QVariantList{value}));
        else if (!value.isNull())
            steps << qMakePair(next + " < ?", QVariantList{value})
                  << qMakePair(next + " IS NULL", QVariantList{});
        for (const auto& [condition, values] : steps) {
            if (rows.size() >= limit)
                break;
            Statement s = statement(select, "ORDER BY " + order.join(", ") + " LIMIT ?",
                                    same + QStringList{condition}, sameValues + values);
            s.params << limit - rows.size();
            rows << read(s);
        }
    }
    return rows;
}

bool GridModel::narrowSearch() const {
    return !m_search.isEmpty() && m_searchFindsFew;
}

// Reads one page: by key next to a held page, else counted from the nearer end.
GridModel::Page GridModel::readPage(int page) const {
    const int first = page * m_bounds.pageRows;
    const int count = std::min(m_bounds.pageRows, m_rows - first);
    const int columns = int(m_query.captions.size()) + 1;
    QVector<Row> rows;
    if (orderTerms().isEmpty()) {
        rows = readFromEnd(true, first, count);
    } else {
        const auto before = m_pages.constFind(page - 1);
        const auto after = m_pages.constFind(page + 1);
        if (narrowSearch()) {
            rows = readFromEnd(true, first, count);
        } else if (before != m_pages.constEnd() && before->rows.size() == m_bounds.pageRows) {
            rows = readByKey(before->lastKey, gridAscending(), count);
        } else if (after != m_pages.constEnd() && !after->rows.isEmpty()) {
            rows = readByKey(after->firstKey, !gridAscending(), count);
            std::reverse(rows.begin(), rows.end());
        } else {
            // Until a wide search is counted, its end is not known.
            const int fromEnd = m_rows - first - count;
            const bool fromStart = first <= fromEnd || !m_counted;
            rows = readFromEnd(fromStart, fromStart ? first : fromEnd, count);
            if (!fromStart)
                std::reverse(rows.begin(), rows.end());
        }
    }
    Page result;
    if (!rows.isEmpty() && rows.front().size() > columns) {
        auto keyOf = [&](const Row& row) {
            QVariantList key(row.begin() + columns, row.end());
            key << row.front();
            return key;
        };
        result.firstKey = keyOf(rows.front());
        result.lastKey = keyOf(rows.back());
        for (Row& row : rows)
            row.resize(columns);
    }
    result.rows = std::move(rows);
    return result;
}

const GridModel::Row* GridModel::rowAt(int row) const {
    if (!m_showing || row < 0 || row >= m_rows)
        return nullptr;
    const int page = row / m_bounds.pageRows;
    auto found = m_pages.find(page);
    if (found == m_pages.end()) {
        Page read = readPage(page);
        if (m_pages.size() >= kMaxPages)
            m_pages.remove(m_recent.takeFirst());
        found = m_pages.insert(page, std::move(read));
    } else {
        m_recent.removeOne(page);
    }
    m_recent.append(page);
    const int offset = row % m_bounds.pageRows;
    return offset < found->rows.size() ? &found->rows[offset] : nullptr;
}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_showing ? 0 : int(m_query.captions.size()) + 1;
}

qint64 GridModel::rowId(int row) const {
    const Row* values = rowAt(row);
    return values && !values->isEmpty() ? values->first().toLongLong() : -1;
}

int GridModel::rowOf(qint64 id) const {
    for (int row = 0; row < m_rows; ++row)
        if (rowId(row) == id)
            return row;
    return -1;
}

QString GridModel::shownText(int column, const QVariant& value) const {
    switch (m_query.shows.value(column - 1, GridShow::Plain)) {
    case GridShow::Money:
        return fixedNumberText(value.toDouble());
    case GridShow::YesNo:
        return value.toInt() != 0 ? QStringLiteral("Да") : QStringLiteral("Нет");
    case GridShow::Plain:
        break;
    }
    switch (m_query.types.value(column - 1)) {
    case schema::FieldType::Date:
        return QDate::fromString(value.toString(), Qt::ISODate).toString("dd.MM.yyyy");
    case schema::FieldType::Number:
        return generalNumberText(value.toDouble());
    default:
        return value.toString();
    }
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() ||
        (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::TextAlignmentRole))
        return {};
    if (role == Qt::TextAlignmentRole) {
        const auto type = m_query.types.value(index.column() - 1);
        const bool number = type == schema::FieldType::Number || type == schema::FieldType::Decimal ||
                            m_query.shows.value(index.column() - 1) == GridShow::Money;
        return number ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    }
    const Row* values = rowAt(index.row());
    if (!values || index.column() >= values->size())
        return {};
    const QVariant& value = (*values)[index.column()];
    const bool yesNo = m_query.shows.value(index.column() - 1) == GridShow::YesNo;
    if (role == Qt::EditRole || index.column() == 0 || (value.isNull() && !yesNo))
        return value;
    return shownText(index.column(), value);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 1 &&
        section <= m_query.captions.size())
        return m_query.captions[section - 1];
    return QAbstractTableModel::headerData(section, orientation, role);
}
