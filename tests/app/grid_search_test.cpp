// The grids of the main window as a clerk uses them: a header click sorts, Ctrl+F
// searches, Ctrl+Home/End reach the ends.
#include "support/main_window_fixture.h"
#include "support/typing.h"
#include "widgets/grid_model.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QStatusBar>

namespace {

// Reads the model's display value as text, so the comparisons see the formatting the grid shows
// rather than the stored value.
QString cell(QTableView* grid, int row, int column) {
    return grid->model()->index(row, column).data().toString();
}

void clickHeader(QTableView* grid, int section) {
    QHeaderView* header = grid->horizontalHeader();
    // sectionViewportPosition gives the section's left edge in viewport coordinates; adding half
    // its width puts the click in the middle of the section, away from the resize handles at its
    // edges.
    const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

class GridSearchTest : public QObject {
    Q_OBJECT
private slots:
    void aHeaderClickSortsByTheColumnBothWays() {
        MainWindowFixture f;
        f.trigger("N10");
        QTableView* grid = f.grid(1);
        // The expected ends come straight from the table, so the test holds for any post office
        // data.
        const QString first = f.storage.scalar("SELECT MIN(Postindx) FROM Spo.POST").toString();
        const QString last = f.storage.scalar("SELECT MAX(Postindx) FROM Spo.POST").toString();
        QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), "Почтовый индекс");

        // The first click sorts ascending and the second descending, so row 0 holds the smallest
        // index first and then the largest.
        clickHeader(grid, 1);
        QCOMPARE(cell(grid, 0, 1), first);
        clickHeader(grid, 1);
        QCOMPARE(cell(grid, 0, 1), last);
        QCOMPARE(grid->horizontalHeader()->sortIndicatorSection(), 1);

        // Ctrl+End and Ctrl+Home go to the last and the first row at once.
        grid->setFocus();
        const int rows = grid->model()->rowCount();
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(grid->currentIndex().row(), rows - 1);
        // The descending sort is still on, so the last row holds the smallest index.
        QCOMPARE(cell(grid, rows - 1, 1), first);
        QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(grid->currentIndex().row(), 0);
    }

    void ctrlFSearchesTheGridInAnyCaseAndEscapeShowsAllAgain() {
        MainWindowFixture f;
        f.trigger("N10");
        QTableView* grid = f.grid(1);
        const int all = grid->model()->rowCount();
        const int expected = f.storage
                                 .scalar("SELECT COUNT(*) FROM Spo.POST WHERE Obj_nm LIKE '%Витебск%' "
                                         "OR Adress LIKE '%Витебск%'")
                                 .toInt();
        // The count must be above zero and below the full row count; otherwise the search could
        // pass without filtering anything.
        QVERIFY(expected > 0 && expected < all);

        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_F, Qt::ControlModifier);
        auto* box = f.window->findChild<QLineEdit*>("SearchBox");
        QVERIFY(box && box->isVisible() && box->hasFocus());
        // The text is typed in lower case while the stored text is capitalised, so the filter must
        // ignore case.
        typeText(box, "витебск");
        // QTRY_COMPARE polls until the count matches, so the filter may apply after the typing
        // returns.
        QTRY_COMPARE(grid->model()->rowCount(), expected);
        QVERIFY(cell(grid, 0, 2).contains("Витебск") || cell(grid, 0, 3).contains("Витебск"));

        QTest::keyClick(box, Qt::Key_Escape);
        // Escape restores every row, hides the box and hands focus back to the grid.
        QCOMPARE(grid->model()->rowCount(), all);
        QVERIFY(!box->isVisible());
        QVERIFY(grid->hasFocus());
    }
};

QTEST_MAIN(GridSearchTest)
#include "grid_search_test.moc"
