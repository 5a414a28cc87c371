// The grid model: pages read by the store around what is shown, a bounded number
// held, sorting and searching done by the store, and no snapshot pinned.
#include "app/grid_queries.h"
#include "core/storage.h"
#include "support/test_data.h"
#include "widgets/grid_model.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace {

// A list of `count` items numbered 1.., the surname holding the number.
void addItems(Storage& s, int count) {
    s.exec("INSERT INTO Dept.List (List, UNN, Date, Amount) VALUES (7, '1', '2026-12-01', 0)");
    s.exec(QString("INSERT INTO Dept.Spo (Nom, F_to, List, Summa, Mas, Data, Uved) "
                   "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < %1) "
                   "SELECT k, 'ПОЛУЧАТЕЛЬ ' || k, 7, 1, 20, '2026-12-01', 5 FROM n")
               .arg(count));
}

int column(const GridQuery& q, const QString& caption) {
    return int(q.captions.indexOf(caption)) + 1;
}

TEST(GridModel, ShowsCodesByNameMoneyWithTwoDecimalsAndDatesTheUsualWay) {
    TestData data;
    Storage storage;
    storage.openAll(data.dataPath());
    addItems(storage, 3);
    storage.exec("UPDATE Dept.List SET Dog = 1, Amount = 22.8");
    const GridQuery items = grids::items(7);
    GridModel model;
    model.show(items, storage);
    EXPECT_EQ(model.data(model.index(0, column(items, "Стоимость"))).toString(), "1,00");
    EXPECT_EQ(model.data(model.index(0, column(items, "Вес"))).toString(), "20");
    EXPECT_EQ(model.data(model.index(0, column(items, "Дата"))).toString(), "01.12.2026");
    EXPECT_EQ(model.data(model.index(0, column(items, "Уведомление"))).toString(), "Электронное");
    for (const QString& caption : items.captions)
        EXPECT_FALSE(caption.isEmpty() || caption == "Uved" || caption == "Iso" || caption == "Mark" ||
                     caption == "Comments")
            << caption.toStdString();

    const GridQuery lists = grids::lists();
    model.show(lists, storage);
    EXPECT_EQ(model.data(model.index(0, column(lists, "Сумма"))).toString(), "22,80");
    EXPECT_EQ(model.data(model.index(0, column(lists, "Договорной тариф"))).toString(), "Да");
    EXPECT_EQ(model.data(model.index(0, column(lists, "НП без ОЦ"))).toString(), "Нет");
}

TEST(GridModel, KnowsEveryRowAtOnceReachesTheLastAndHoldsABoundedNumberOfPages) {
    TestData data;
    Storage storage;
    storage.openAll(data.dataPath());
    addItems(storage, 30000);
    const GridQuery items = grids::items(7);
    const int nom = column(items, "Номер ПО");
    GridModel model;
    model.show(items, storage);
    EXPECT_EQ(model.rowCount(), 30000);
    EXPECT_EQ(model.data(model.index(29999, nom)).toString(), "30000");
    EXPECT_EQ(model.data(model.index(0, nom)).toString(), "1");
    for (int row = 0; row < 30000; row += 97)
        ASSERT_EQ(model.data(model.index(row, nom)).toInt(), row + 1);
    EXPECT_LE(model.pagesHeld(), GridModel::kMaxPages);
}

TEST(GridModel, SortsAndSearchesInTheStore) {
    TestData data;
    Storage storage;
    storage.openAll(data.dataPath());
    addItems(storage, 1000);
    storage.exec("UPDATE Dept.Spo SET F_to = 'Петров', Summa = 9.5 WHERE Nom = 500");
    const GridQuery items = grids::items(7);
    const int nom = column(items, "Номер ПО");
    const int surname = column(items, "Фамилия");
    GridModel model;
    model.show(items, storage);

    model.sort(nom, Qt::DescendingOrder);
    EXPECT_EQ(model.data(model.index(0, nom)).toString(), "1000");
    EXPECT_EQ(model.data(model.index(999, nom)).toString(), "1");
    model.sort(column(items, "Стоимость"), Qt::DescendingOrder);
    EXPECT_EQ(model.data(model.index(0, nom)).toString(), "500");

    // Any case of the Cyrillic text finds the row; the sort stays.
    for (const QString& typed : {QString("петров"), QString("ПЕТР"), QString("Петров")}) {
        model.setSearch(typed);
        ASSERT_EQ(model.rowCount(), 1) << typed.toStdString();
        EXPECT_EQ(model.data(model.index(0, surname)).toString(), "Петров");
    }
    model.setSearch("получатель 99");
    EXPECT_EQ(model.rowCount(), 11); // 99 and 990..999
    model.setSearch("100%");
    EXPECT_EQ(model.rowCount(), 0);
    model.setSearch(QString());
    EXPECT_EQ(model.rowCount(), 1000);
    EXPECT_EQ(model.rowOf(model.rowId(321)), 321);
}

TEST(GridModel, PinsNoSnapshot) {
    TestData data;
    Storage window;
    window.openAll(data.dataPath());
    addItems(window, 10000);
    const GridQuery items = grids::items(7);
    const int summa = column(items, "Стоимость");
    GridModel model;
    model.show(items, window);
    EXPECT_EQ(model.data(model.index(0, summa)).toString(), "1,00");

    // Another program changes every item and commits.
    {
        Storage other;
        other.openAll(data.dataPath());
        Storage::Transaction tx(other);
        other.exec("UPDATE Dept.Spo SET Summa = 2.5 WHERE List = 7");
        other.exec("DELETE FROM Dept.Spo WHERE Nom > 9000");
        tx.commit();
    }
    // The window writes in turn, while its grid shows the rows.
    {
        Storage::Transaction tx(window);
        window.exec("UPDATE Dept.List SET Amount = (SELECT total(Summa) FROM Dept.Spo WHERE List = 7)");
        tx.commit();
    }
    EXPECT_EQ(window.scalar("SELECT Amount FROM Dept.List").toDouble(), 22500);

    model.refresh();
    EXPECT_EQ(model.data(model.index(0, summa)).toString(), "2,50");
    EXPECT_EQ(model.rowCount(), 9000);
}

// ---- pages read by key give the rows of the plain statement

// Items with repeated and empty values in the sorted columns, among those of another list.
void addMixedItems(Storage& s, int count) {
    s.exec(QString("INSERT INTO Dept.Spo (Nom, F_to, Ind, Gor_to, List, Summa, Mas, Data, Uved) "
                   "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < %1) "
                   "SELECT k % 17, CASE WHEN k % 5 = 0 THEN NULL ELSE 'ИВАНОВ ' || (k % 4) END, "
                   "'2200' || (k % 3), CASE WHEN k % 7 = 0 THEN NULL ELSE 'Минск' END, 7 + (k % 9 = 0), "
                   "CASE WHEN k % 6 = 0 THEN NULL ELSE (k % 5) * 0.5 END, 20, '2026-12-01', 5 FROM n")
               .arg(count));
}

// Clients whose key fields repeat or are empty, beside the shipped ones.
void addMixedClients(Storage& s, int count) {
    s.exec(QString("INSERT INTO Spo.KLIENT (L_sh, F_to, I_to, O_to, Iso, Ind, Gor_to) "
                   "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < %1) "
                   "SELECT CASE WHEN k % 3 = 0 THEN NULL ELSE k % 4 END, 'ПЕТРОВ ' || (k % 6), "
                   "CASE WHEN k % 2 = 0 THEN NULL ELSE 'ИВАН' END, "
                   "'И' || (k + ifnull((SELECT max(rowid) FROM Spo.KLIENT), 0)), 'BY', "
                   "CASE WHEN k % 4 = 0 THEN NULL ELSE '2100' || (k % 2) END, 'Гомель' FROM n")
               .arg(count));
}

std::vector<qint64> ids(Storage& s, const QString& sql) {
    std::vector<qint64> result;
    QSqlQuery q = s.exec(sql);
    while (q.next())
        result.push_back(q.value(0).toLongLong());
    return result;
}

// The rows a grid shows, read in the given order of visits.
std::vector<qint64> shown(const GridModel& model, const std::vector<int>& visits) {
    std::vector<qint64> result(model.rowCount(), -1);
    for (int row : visits)
        result[row] = model.rowId(row);
    return result;
}

enum class Walk { Forwards, Backwards, Jumping };

std::vector<int> visits(int rows, Walk walk) {
    std::vector<int> order(rows);
    for (int k = 0; k < rows; ++k)
        order[k] = walk == Walk::Backwards ? rows - 1 - k : k;
    if (walk == Walk::Jumping) // the end first, the middle next, then anywhere
        std::shuffle(order.begin(), order.end(), std::mt19937(21));
    if (walk == Walk::Jumping && rows > 0) {
        order.insert(order.begin(), rows / 2);
        order.insert(order.begin(), rows - 1);
    }
    return order;
}

struct PagingCase {
    bool items;      // the items grid, else the clients grid
    QString caption; // the sorted column, or empty for the natural order
    Qt::SortOrder order;
    QString search;
    QString expected; // the plain statement giving the same rows in the same order
};

TEST(GridModel, PagesReadByKeyGiveTheRowsOfThePlainStatementInEveryOrder) {
    const QString items = "SELECT rowid FROM Dept.Spo WHERE List = 7 ";
    const QString clients = "SELECT rowid FROM Spo.KLIENT ";
    const QString ivanov = "AND substr(F_to, 1, 6) = 'ИВАНОВ' ";
    const QString minsk = "AND substr(Gor_to, 1, 3) = 'Мин' ";
    const auto down = Qt::DescendingOrder;
    const auto up = Qt::AscendingOrder;
    const PagingCase cases[] = {
        {true, "", up, "", items + "ORDER BY I_nom"},
        {true, "Номер ПО", up, "", items + "ORDER BY Nom, rowid"},
        {true, "Номер ПО", down, "", items + "ORDER BY Nom DESC, rowid DESC"},
        {true, "Фамилия", up, "", items + "ORDER BY F_to, rowid"},
        {true, "Фамилия", down, "", items + "ORDER BY F_to DESC, rowid DESC"},
        {true, "Стоимость", up, "", items + "ORDER BY Summa, rowid"},
        {true, "Стоимость", down, "", items + "ORDER BY Summa DESC, rowid DESC"},
        {true, "Город", down, "мин", items + minsk + "ORDER BY Gor_to DESC, rowid DESC"},
        {true, "Фамилия", up, "Иванов", items + ivanov + "ORDER BY F_to, rowid"},
        {true, "", up, "ИВАНОВ", items + ivanov + "ORDER BY I_nom"},
        {false, "", up, "",
         clients + "ORDER BY ifnull(L_sh, ''), ifnull(F_to, ''), ifnull(I_to, ''), ifnull(O_to, ''), "
                   "ifnull(Iso, ''), rowid"},
        {false, "Фамилия", down, "", clients + "ORDER BY F_to DESC, rowid DESC"},
        {false, "Индекс", up, "", clients + "ORDER BY Ind, rowid"},
    };
    TestData data;
    Storage storage;
    storage.openAll(data.dataPath());
    storage.exec("INSERT INTO Dept.List (List, UNN, Date, Amount) VALUES (7, '1', '2026-12-01', 0)");
    for (const PagingCase& c : cases) {
        const GridQuery query = c.items ? grids::items(7) : grids::clients(true);
        // A search is read sorted when it finds few rows, and along the order's index when it finds many.
        const std::vector<int> narrowLimits = c.search.isEmpty()
                                                  ? std::vector<int>{GridModel::kNarrowSearchRows}
                                                  : std::vector<int>{GridModel::kNarrowSearchRows, 0};
        for (bool changed : {false, true}) {
            for (int narrowLimit : narrowLimits)
                for (Walk walk : {Walk::Forwards, Walk::Backwards, Walk::Jumping}) {
                    SCOPED_TRACE(QString("%1 «%2» %3 «%4» walk %5%6%7")
                                     .arg(c.items ? "items" : "clients", c.caption)
                                     .arg(c.order)
                                     .arg(c.search)
                                     .arg(int(walk))
                                     .arg(changed ? " after a change" : "")
                                     .arg(narrowLimit == 0 ? " as a wide search" : "")
                                     .toStdString());
                    storage.exec("DELETE FROM Dept.Spo");
                    storage.exec("DELETE FROM Spo.KLIENT");
                    addMixedItems(storage, 240);
                    addMixedClients(storage, 150);
                    GridModel model(
                        nullptr,
                        {.pageRows = 3, .narrowSearchRows = narrowLimit}); // many pages, more than are held
                    model.show(query, storage);
                    if (!c.caption.isEmpty())
                        model.sort(int(query.captions.indexOf(c.caption)) + 1, c.order);
                    model.setSearch(c.search);
                    model.data(model.index(model.rowCount() / 2, 1));
                    if (changed) { // another program adds and removes rows; the grid is refreshed
                        storage.exec("DELETE FROM Dept.Spo WHERE rowid % 11 = 0");
                        storage.exec("DELETE FROM Spo.KLIENT WHERE rowid % 13 = 0");
                        addMixedItems(storage, 30);
                        addMixedClients(storage, 20);
                        model.refresh();
                    }
                    const std::vector<qint64> expected = ids(storage, c.expected);
                    ASSERT_EQ(model.rowCount(), int(expected.size()));
                    EXPECT_EQ(shown(model, visits(model.rowCount(), walk)), expected);
                    EXPECT_LE(model.pagesHeld(), GridModel::kMaxPages);
                }
        }
    }
}

// A search that finds many rows shows its first rows at once and counts the rest a slice of identities at
// a time, between events; the rows join the grid as they are counted, and a new search stops the count of
// the one before.
TEST(GridModel, AWideSearchShowsItsFirstRowsAtOnceAndCountsTheRestBetweenEvents) {
    TestData data;
    Storage storage;
    storage.openAll(data.dataPath());
    addMixedClients(storage, 150);
    const GridQuery clients = grids::clients(true);
    // Pages of three rows, every search wide, ten identities a slice, one slice a turn of the event loop.
    GridModel model(nullptr, {.pageRows = 3, .narrowSearchRows = 0, .countSliceRows = 10, .countStepMs = 0});
    model.show(clients, storage);
    model.sort(column(clients, "Фамилия"), Qt::DescendingOrder);
    const QString order = "ORDER BY F_to DESC, rowid DESC";

    model.setSearch("гом");
    const std::vector<qint64> gomel =
        ids(storage, "SELECT rowid FROM Spo.KLIENT WHERE substr(Gor_to, 1, 3) = 'Гом' " + order);
    ASSERT_FALSE(model.isCounted());
    ASSERT_GT(model.rowCount(), 0);
    ASSERT_LT(model.rowCount(), int(gomel.size()));
    const std::vector<qint64> first = shown(model, visits(model.rowCount(), Walk::Backwards));
    EXPECT_EQ(first, std::vector<qint64>(gomel.begin(), gomel.begin() + model.rowCount()));
    QCoreApplication::processEvents(); // one more slice, then another search
    model.setSearch("пет");
    const std::vector<qint64> petrov =
        ids(storage, "SELECT rowid FROM Spo.KLIENT WHERE substr(F_to, 1, 3) = 'ПЕТ' " + order);
    int steps = 0;
    while (!model.isCounted() && steps++ < 1000)
        QCoreApplication::processEvents();
    ASSERT_EQ(model.rowCount(), int(petrov.size()));
    EXPECT_EQ(shown(model, visits(model.rowCount(), Walk::Jumping)), petrov);
    EXPECT_LE(model.pagesHeld(), GridModel::kMaxPages);
}

TEST(GridModel, SortsOnlyByTheColumnsItsIndexesKeepInOrder) {
    TestData data;
    Storage storage;
    storage.openAll(data.dataPath());
    addItems(storage, 10);
    const GridQuery items = grids::items(7);
    GridModel model;
    model.show(items, storage);
    model.sort(column(items, "Фамилия"), Qt::DescendingOrder);
    // The notice is shown by its name, which no index keeps in order.
    model.sort(column(items, "Уведомление"), Qt::AscendingOrder);
    EXPECT_EQ(model.sortColumn(), column(items, "Фамилия"));
    EXPECT_EQ(model.sortOrder(), Qt::DescendingOrder);
    EXPECT_FALSE(model.isSortable(column(items, "Уведомление")));
}

} // namespace
