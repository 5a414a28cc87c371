// A grid of a long list, partly fetched, neither hides what another program wrote
// nor stops the window's own writes.
#include "widgets/grid_model.h"
#include "app/grid_queries.h"
#include "core/storage.h"
#include "support/test_data.h"

#include <gtest/gtest.h>

namespace {

TEST(GridModel, AHalfFetchedGridPinsNoSnapshot) {
    TestData data;
    Storage window;
    window.openAll(data.dataPath());
    window.exec("INSERT INTO Dept.List (List, UNN, Date, Amount) VALUES (7, '1', '2026-12-01', 0)");
    window.exec("INSERT INTO Dept.Spo (Nom, F_to, List, Summa) "
                "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 10000) "
                "SELECT k, 'ПОЛУЧАТЕЛЬ', 7, 1 FROM n");
    const GridQuery items = grids::items(7);
    const int summa = int(items.captions.indexOf("Стоимость")) + 1;
    GridModel model;
    model.show(items, window);
    ASSERT_LT(model.rowCount(), 10000);
    ASSERT_TRUE(model.canFetchMore());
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
    // The window writes in turn, while its grid is still half-fetched.
    {
        Storage::Transaction tx(window);
        window.exec("UPDATE Dept.List SET Amount = (SELECT total(Summa) FROM Dept.Spo WHERE List = 7)");
        tx.commit();
    }
    EXPECT_EQ(window.scalar("SELECT Amount FROM Dept.List").toDouble(), 22500);

    model.refresh();
    EXPECT_EQ(model.data(model.index(0, summa)).toString(), "2,50");
    while (model.canFetchMore())
        model.fetchMore();
    EXPECT_EQ(model.rowCount(), 9000);
}

} // namespace
