#pragma once

#include "core/grid_query.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QVariant>
#include <QVector>

// A read-only grid model over a grid query, of any size. It knows the row count
// from the store and reads pages of rows around what the grid shows, keeping only
// a bounded number of pages: a million rows open at once and cost little memory.
// A page next to a held one is read by key (the rows after the last held row in
// the grid's order, or before the first), along the index that keeps that order;
// a page with no held neighbour is counted from the nearer end, so the first and
// the last rows are one short read away. Each page is read to its end on the
// grid's own reading connection, so no statement stays open between events.
// Sorting (by a header click) and searching are done by the store.
// Column 0 is the row identity.
class Storage;

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kPageRows = 200;
    static constexpr int kMaxPages = 40; // at most 8,000 rows held, whatever is scrolled through
    // A search that finds at most this many rows reads them sorted by position instead of by key.
    static constexpr int kNarrowSearchRows = 20000;

    // pageRows other than kPageRows only for tests, to cross many page edges on a few rows.
    explicit GridModel(QObject* parent = nullptr, int pageRows = kPageRows,
                       int narrowSearchRows = kNarrowSearchRows)
        : QAbstractTableModel(parent), m_pageRows(pageRows), m_narrowSearchRows(narrowSearchRows) {}

    // Runs the query in its natural order, without a search; throws UserError when it fails.
    void show(const GridQuery& query, Storage& storage);
    // Reads the rows again, e.g. after a command changed them, keeping sort and search.
    void refresh();
    // Unbinds the model from its rows.
    void close();
    bool isShowing() const { return m_showing; }
    // The identity (rowid) of a row, or -1.
    qint64 rowId(int row) const;
    // The row of an identity under the current order and search, or -1.
    int rowOf(qint64 rowId) const;

    // Shows only rows with the text in one of their text columns (any case); empty shows all.
    void setSearch(const QString& text);
    QString search() const { return m_search; }
    // The column sorted by (-1: the query's own order) and its direction.
    int sortColumn() const { return m_sortColumn; }
    bool isSortable(int column) const;
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    // Pages currently held, for the memory bound.
    int pagesHeld() const { return int(m_pages.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    using Row = QVector<QVariant>;
    struct Statement {
        QString sql;
        QVariantList params;
    };
    // A page of rows and the keys of its first and last row (the order's terms and the identity).
    struct Page {
        QVector<Row> rows;
        QVariantList firstKey, lastKey;
    };
    Statement statement(const QString& select, const QString& tail = {}, const QStringList& conditions = {},
                        const QVariantList& conditionParams = {}) const;
    QStringList orderTerms() const;
    bool gridAscending() const { return m_sortColumn <= 0 || m_sortOrder == Qt::AscendingOrder; }
    QVector<Row> read(const Statement& s) const;
    QVector<Row> readFromEnd(bool fromStart, qint64 offset, int limit) const;
    bool narrowSearch() const;
    QVector<Row> readByKey(const QVariantList& key, bool ascending, int limit) const;
    Page readPage(int page) const;
    void reload();
    const Row* rowAt(int row) const;
    QString shownText(int column, const QVariant& value) const;

    int m_pageRows = kPageRows;
    int m_narrowSearchRows = kNarrowSearchRows;
    bool m_searchFindsFew = true; // at most m_narrowSearchRows rows match the search
    // The natural order's terms when pages can be read by key in it, else empty.
    QStringList m_naturalTerms;

    GridQuery m_query;
    Storage* m_storage = nullptr;
    bool m_showing = false;
    int m_rows = 0;
    int m_sortColumn = -1; // -1: the query's own order
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QString m_search;
    // Pages read, by page number, and the order they were last used in.
    mutable QHash<int, Page> m_pages;
    mutable QList<int> m_recent;
};
