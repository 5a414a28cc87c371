#include "widgets/grid_model.h"

#include "core/errors.h"
#include "core/number_text.h"
#include "core/storage.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>

void GridModel::show(const GridQuery& query, Storage& storage) {
    m_query = query;
    m_storage = &storage;
    // On the reading connection: the rows not yet fetched keep this statement open.
    // The statement shown before is let go first, or its read would go on and the
    // new one would see the same old snapshot.
    clear();
    QSqlQuery q(storage.reader());
    if (!q.prepare(query.sql))
        throw UserError(storage.errorMessage(q.lastError()));
    for (const QVariant& p : query.params)
        q.addBindValue(p);
    if (!q.exec())
        throw UserError(storage.errorMessage(q.lastError()));
    setQuery(std::move(q));
    for (int c = 0; c < query.captions.size(); ++c)
        setHeaderData(c + 1, Qt::Horizontal, query.captions[c]);
    m_showing = true;
}

void GridModel::refresh() {
    if (m_showing)
        show(m_query, *m_storage);
}

void GridModel::close() {
    clear();
    m_showing = false;
}

qint64 GridModel::rowId(int row) const {
    if (row < 0 || row >= rowCount())
        return -1;
    return QSqlQueryModel::data(index(row, 0)).toLongLong();
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    QVariant value = QSqlQueryModel::data(index, role);
    if (role != Qt::DisplayRole || index.column() == 0 || value.isNull())
        return value;
    switch (m_query.types.value(index.column() - 1)) {
    case schema::FieldType::Date: return QDate::fromString(value.toString(), Qt::ISODate).toString("dd.MM.yyyy");
    case schema::FieldType::Number:
        return m_query.moneyColumns.contains(index.column() - 1) ? fixedNumberText(value.toDouble())
                                                                 : generalNumberText(value.toDouble());
    default: return value;
    }
}
