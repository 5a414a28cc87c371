#pragma once

#include "core/grid_query.h"

#include <QSqlQueryModel>

// A read-only grid model over a grid query. Rows are fetched as the grid
// scrolls, so a table of any size opens at once. Column 0 is the row identity.
class Storage;

class GridModel : public QSqlQueryModel {
    Q_OBJECT
public:
    explicit GridModel(QObject* parent = nullptr) : QSqlQueryModel(parent) {}

    // Runs the query; throws UserError when it fails.
    void show(const GridQuery& query, Storage& storage);
    // Reads the rows again, e.g. after a command changed them.
    void refresh();
    // Unbinds the model from its rows.
    void close();
    bool isShowing() const { return m_showing; }
    // The identity (rowid) of a row, or -1.
    qint64 rowId(int row) const;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    GridQuery m_query;
    Storage* m_storage = nullptr;
    bool m_showing = false;
};
