// The grid model: pages read by the store around what is shown, a bounded number
// held, sorting and searching done by the store, and no snapshot pinned.
#include "app/grid_queries.h"
#include "core/storage.h"
#include "support/test_data.h"
#include "widgets/grid_model.h"

#include <gtest/gtest.h>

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

} // namespace
