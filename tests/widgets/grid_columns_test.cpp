// The columns of a large grid widen to the rows as they come into view, up to a bound.
#include "app/grid_queries.h"
#include "core/storage.h"
#include "support/test_data.h"
#include "widgets/grid_model.h"
#include "widgets/grids.h"

#include <QHeaderView>
#include <QTableView>
#include <QtTest>

class GridColumnsTest : public QObject {
    Q_OBJECT
private slots:
    void columnsWidenToTheRowsScrolledIntoViewUpToABound() {
        TestData data;
        Storage storage;
        storage.openAll(data.dataPath());
        // Short surnames first; the last rows hold a longer one and a street longer than the bound.
        storage.exec("INSERT INTO Dept.List (List, UNN, Date, Amount) VALUES (7, '1', '2026-12-01', 0)");
        storage.exec("INSERT INTO Dept.Spo (Nom, F_to, Ul_to, List, Summa, Mas, Data, Uved) "
                     "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 3000) "
                     "SELECT k, CASE WHEN k > 2990 THEN 'ВОСКРЕСЕНСКАЯ-ЗАДНЕПРОВ' ELSE 'ЛИ' END, "
                     "CASE WHEN k > 2990 THEN substr(printf('%.50c', 'Ш'), 1, 50) ELSE 'Д' END, "
                     "7, 1, 20, '2026-12-01', 5 FROM n");
        const GridQuery items = grids::items(7);
        GridModel model;
        model.show(items, storage);
        QTableView grid;
        grid.setObjectName("GridColumnsTestGrid");
        grid.setModel(&model);
        setUpGrid(&grid);
        grid.resize(600, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        fitGridColumns(&grid);
        const int surname = int(items.captions.indexOf("Фамилия")) + 1;
        const int street = int(items.captions.indexOf("Улица")) + 1;
        QHeaderView* header = grid.horizontalHeader();
        const int surnameWidth = header->sectionSize(surname);
        const int streetWidth = header->sectionSize(street);
        const int surnameNeeded = grid.fontMetrics().horizontalAdvance("ВОСКРЕСЕНСКАЯ-ЗАДНЕПРОВ");
        QVERIFY(surnameWidth < surnameNeeded);

        grid.setFocus();
        QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
        QTRY_VERIFY(header->sectionSize(surname) >= surnameNeeded);
        const int bound = grid.fontMetrics().averageCharWidth() * 40;
        QTRY_COMPARE(header->sectionSize(street), bound);
        QVERIFY(streetWidth < bound);

        // Back at the top the columns keep their widths: a grid that narrowed them would jitter.
        const int widened = header->sectionSize(surname);
        QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
        QTest::qWait(200);
        QCOMPARE(header->sectionSize(surname), widened);
    }
};

QTEST_MAIN(GridColumnsTest)
#include "grid_columns_test.moc"
