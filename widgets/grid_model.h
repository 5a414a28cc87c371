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
// Sorting (by a header click) and searching are done by the store. A search that
// finds many rows of a large grid is counted a slice of identities at a time
// while the window answers: its first rows show at once and the rest of its rows
// join the grid as they are counted.
// Column 0 is the row identity.
class Storage;

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kPageRows = 200;
    static constexpr int kMaxPages = 40; // at most 8,000 rows held, whatever is scrolled through
    // A search that finds at most this many rows reads them sorted by position instead of by key.
    static constexpr int kNarrowSearchRows = 20000;
    // Identities a wide search counts in one step, and how long the steps of one turn of the event loop
    // may take together.
    static constexpr int kCountSliceRows = 16384;
    static constexpr int kCountStepMs = 20;

    // The sizes the model works with; others than these only for tests, to cross many page edges and
    // count in many steps on a few rows.
    struct Bounds {
        int pageRows = kPageRows;
        int narrowSearchRows = kNarrowSearchRows;
        int countSliceRows = kCountSliceRows;
        int countStepMs = kCountStepMs;
    };

    explicit GridModel(QObject* parent = nullptr) : GridModel(parent, Bounds{}) {}
    GridModel(QObject* parent, Bounds bounds) : QAbstractTableModel(parent), m_bounds(bounds) {}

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
    // False while the rows of a wide search are still being counted.
    bool isCounted() const { return m_counted; }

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
    // How a statement applies the search: as the rows it finds are best read, with its ranges read from
    // the rows themselves rather than from their indexes (counting a slice of identities), or not at all.
    enum class Search { AsFound, Scanned, None };
    Statement statement(const QString& select, const QString& tail = {}, const QStringList& conditions = {},
                        const QVariantList& conditionParams = {}, Search search = Search::AsFound) const;
    QVariant scalar(const Statement& s) const;
    int count(const Statement& s) const;
    bool searchFindsFew() const;
    // Counts the wide search's rows among the identities from next to last, a slice at a time, for at most
    // the time given; next moves past what was counted.
    int countSlices(qint64& next, qint64 last, int atMostMs) const;
    void countMore(int generation);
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

    Bounds m_bounds;
    bool m_searchFindsFew = true; // at most m_narrowSearchRows rows match the search
    // The natural order's terms when pages can be read by key in it, else empty.
    QStringList m_naturalTerms;

    GridQuery m_query;
    Storage* m_storage = nullptr;
    bool m_showing = false;
    int m_rows = 0;
    // A wide search's count: done, or the identities still to count, from m_countNext to m_countLast.
    bool m_counted = true;
    qint64 m_countNext = 0, m_countLast = -1;
    int m_generation = 0;  // of the rows shown: a count for earlier rows stops
    int m_sortColumn = -1; // -1: the query's own order
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QString m_search;
    // Pages read, by page number, and the order they were last used in.
    mutable QHash<int, Page> m_pages;
    mutable QList<int> m_recent;
};
