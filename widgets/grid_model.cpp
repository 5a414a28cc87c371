#include "widgets/grid_model.h"

#include "core/errors.h"
#include "core/number_text.h"
#include "core/storage.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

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

} // namespace

void GridModel::show(const GridQuery& query, Storage& storage) {
    // The same grid over other rows (the items of another list) keeps its sort and search.
    if (query.captions != m_query.captions) {
        m_sortColumn = -1;
        m_sortOrder = Qt::AscendingOrder;
        m_search.clear();
    }
    m_query = query;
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

void GridModel::sort(int column, Qt::SortOrder order) {
    if (!m_showing)
        return;
    if (column < 1 || column > m_query.captions.size())
        column = -1; // the query's own order
    m_sortColumn = column;
    m_sortOrder = order;
    reload();
}

// The grid's statement around the query: its columns named by position, the
// search as a WHERE on the text columns, the chosen order with the identity as
// the tie-break, so that pages never overlap.
GridModel::Statement GridModel::statement(const QString& select, const QString& tail,
                                          bool naturalOrder) const {
    QStringList names;
    for (int c = 0; c <= m_query.captions.size(); ++c)
        names << QStringLiteral("c%1").arg(c);
    // The natural order only where it is wanted: an ordered inner statement keeps
    // SQLite from counting along an index.
    const QString inner =
        naturalOrder && !m_query.order.isEmpty() ? m_query.sql + " ORDER BY " + m_query.order : m_query.sql;
    Statement s;
    s.sql = QStringLiteral("WITH g(%1) AS (%2) SELECT %3 FROM g").arg(names.join(", "), inner, select);
    s.params = m_query.params;
    if (!m_search.isEmpty()) {
        QStringList tests;
        const QStringList forms = foldedForms(m_search);
        for (int c = 0; c < m_query.types.size(); ++c) {
            if (!isText(m_query.types[c]))
                continue;
            for (const QString& form : forms) {
                tests << QStringLiteral("c%1 LIKE ? ESCAPE '\\'").arg(c + 1);
                s.params << likePattern(form);
            }
        }
        s.sql += tests.isEmpty() ? QStringLiteral(" WHERE 0") : " WHERE " + tests.join(" OR ");
    }
    if (!tail.isEmpty())
        s.sql += ' ' + tail;
    return s;
}

void GridModel::reload() {
    const Statement count = statement("COUNT(*)");
    QSqlQuery q(m_storage->reader());
    if (!q.prepare(count.sql))
        throw UserError(m_storage->errorMessage(q.lastError()));
    for (const QVariant& p : count.params)
        q.addBindValue(p);
    if (!q.exec() || !q.next())
        throw UserError(m_storage->errorMessage(q.lastError()));
    const int rows = q.value(0).toInt();
    q.finish();
    beginResetModel();
    m_pages.clear();
    m_recent.clear();
    m_rows = rows;
    endResetModel();
}

const QVector<QVariant>* GridModel::rowAt(int row) const {
    if (!m_showing || row < 0 || row >= m_rows)
        return nullptr;
    const int page = row / kPageRows;
    auto found = m_pages.find(page);
    if (found == m_pages.end()) {
        QString order;
        if (m_sortColumn > 0)
            order = QStringLiteral("ORDER BY c%1 %2, c0")
                        .arg(m_sortColumn)
                        .arg(m_sortOrder == Qt::AscendingOrder ? "ASC" : "DESC");
        Statement s = statement("*", order + " LIMIT ? OFFSET ?", m_sortColumn <= 0);
        s.params << kPageRows << qint64(page) * kPageRows;
        QSqlQuery q(m_storage->reader());
        q.setForwardOnly(true);
        QVector<QVector<QVariant>> rows;
        if (q.prepare(s.sql)) {
            for (const QVariant& p : s.params)
                q.addBindValue(p);
            if (q.exec()) {
                const int columns = q.record().count();
                while (q.next()) {
                    QVector<QVariant> values(columns);
                    for (int c = 0; c < columns; ++c)
                        values[c] = q.value(c);
                    rows.push_back(std::move(values));
                }
            }
        }
        // A page that cannot be read shows empty rows: the grid is painting, and an
        // error box per painted cell would help no one. The next refresh says why.
        q.finish();
        if (m_pages.size() >= kMaxPages) {
            m_pages.remove(m_recent.takeFirst());
        }
        found = m_pages.insert(page, std::move(rows));
    } else {
        m_recent.removeOne(page);
    }
    m_recent.append(page);
    const int offset = row % kPageRows;
    return offset < found->size() ? &(*found)[offset] : nullptr;
}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_showing ? 0 : int(m_query.captions.size()) + 1;
}

qint64 GridModel::rowId(int row) const {
    const QVector<QVariant>* values = rowAt(row);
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
    const QVector<QVariant>* values = rowAt(index.row());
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
