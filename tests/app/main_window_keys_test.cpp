// The main window as a clerk works it from the keyboard and the toolbar, and what
// it remembers from one start to the next.
#include "app/app_messages.h"
#include "lists/list_messages.h"
#include "support/main_window_fixture.h"
#include "support/modal.h"
#include "widgets/window_memory.h"

#include <QHeaderView>
#include <QMenu>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>

namespace {

// The lists view over a list of three items.
struct ListsFixture : MainWindowFixture {
    // Seeds list 1 with three items before the window opens, then switches to the lists view so
    // that grids 2 and 3 hold them.
    ListsFixture()
        : MainWindowFixture([](Storage& s) {
              s.exec("INSERT INTO Dept.List (List, UNN, Date, Amount, Pr, N_po) VALUES "
                     "(1, '999000001', '2026-03-05', 0, 2, 1)");
              for (int nom = 1; nom <= 3; ++nom)
                  s.exec("INSERT INTO Dept.Spo (List, Nom, F_to, Gor_to, Mas, Summa, Pr, N_po, Mkat) "
                         "VALUES (1, ?, 'ИВАНОВ', 'Минск', 20, 0, 2, 1, 2)",
                         {nom});
          }) {
        trigger("N3");
    }
    // Back in the main window, as after a dialog closes, and into the grid.
    void focusGrid(int k) {
        // The window is reactivated first because a dialog from the previous step leaves focus
        // elsewhere; IdleProc then refreshes the popup entries for the focused grid.
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        grid(k)->setFocus();
        QVERIFY(grid(k)->hasFocus());
        window->IdleProc();
    }
};

} // namespace

class MainWindowKeysTest : public QObject {
    Q_OBJECT
private slots:
    void keysRunThePopupCommandsOfTheGridInUse() {
        ListsFixture f;
        f.focusGrid(2);
        // The scripted answer declines the delete question, so only the question is checked and
        // the list keeps its items.
        f.messenger.answers = {false};
        QTest::keyClick(f.grid(2), Qt::Key_Delete);
        QCOMPARE(f.messenger.shown, QStringList{list_messages::kDeleteItemsQuestion});

        // Insert on the lists grid is expected to open the TForm6 dialog, while F2 and Return on
        // the items grid open TForm7, with focus restored between the steps.
        whileModal([](QDialog* d) { QCOMPARE(d->objectName(), "TForm6"); },
                   [&] { QTest::keyClick(f.grid(2), Qt::Key_Insert); });
        f.focusGrid(3);
        whileModal([](QDialog* d) { QCOMPARE(d->objectName(), "TForm7"); },
                   [&] { QTest::keyClick(f.grid(3), Qt::Key_F2); });
        f.focusGrid(3);
        whileModal([](QDialog* d) { QCOMPARE(d->objectName(), "TForm7"); },
                   [&] { QTest::keyClick(f.grid(3), Qt::Key_Return); });

        // The popup menu shows the keys beside the commands.
        auto* popup = f.window->findChild<QMenu*>("PMenu2");
        // The shortcut is set on the action itself, so the same action in PMenu2 shows F9 beside
        // its text.
        QCOMPARE(f.action("N26")->shortcut(), QKeySequence(Qt::Key_F9));
        QVERIFY(popup->actions().contains(f.action("N26")));
    }

    void recalculationSaysWhatItDidInTheStatusBar() {
        ListsFixture f;
        f.focusGrid(3);
        QTest::keyClick(f.grid(3), Qt::Key_F9);
        // The amount is read back after the recalculation, so the expected message follows
        // whatever tariffs the data gives; 1 and 3 are the list number and its item count.
        const double amount = f.storage.scalar("SELECT Amount FROM Dept.List").toDouble();
        QCOMPARE(f.window->statusBar()->currentMessage(), app_messages::recalculated(1, 3, amount));
    }

    void theToolbarOffersTheDailyCommandsInTheListsView() {
        ListsFixture f;
        auto* bar = f.window->findChild<QToolBar*>("ToolBar1");
        QVERIFY(bar);
        // Each toolbar action must have an icon and be enabled while the lists view is shown.
        for (QAction* button : bar->actions())
            QVERIFY2(!button->icon().isNull() && button->isEnabled(), qPrintable(button->text()));
        whileModal([](QDialog* d) { QCOMPARE(d->objectName(), "TForm6"); },
                   [&] { f.window->findChild<QAction*>("ToolNewList")->trigger(); });
        // After N21 and an idle pass, the recalculation button is disabled.
        f.trigger("N21");
        f.window->IdleProc();
        QVERIFY(!f.window->findChild<QAction*>("ToolRecalc")->isEnabled());
    }

    void aSecondStartRestoresTheWindowAndTheColumns() {
        // The settings go to a temporary file. The filter and the file are reset at the end so
        // that other tests keep their own settings.
        QTemporaryDir dir;
        WindowMemory::setSettingsFile(dir.filePath("windows.ini"));
        WindowMemory memory;
        qApp->installEventFilter(&memory);
        const QRect placed(40, 30, 640, 420);
        {
            // Each fixture lives in its own block, so the first window is destroyed and its
            // settings written before the second one starts.
            MainWindowFixture f;
            f.trigger("N10");
            f.window->setGeometry(placed);
            f.grid(1)->horizontalHeader()->resizeSection(2, 333);
            QTest::qWait(600); // the column width is kept once the drag is over
            f.window->hide();
        }
        {
            MainWindowFixture f;
            // The geometry is already restored at construction, before any view is triggered,
            // while the column width comes back only once N10 shows grid 1.
            QCOMPARE(f.window->geometry(), placed);
            f.trigger("N10");
            QCOMPARE(f.grid(1)->horizontalHeader()->sectionSize(2), 333);
        }
        qApp->removeEventFilter(&memory);
        WindowMemory::setSettingsFile(QString());
    }
};

QTEST_MAIN(MainWindowKeysTest)
#include "main_window_keys_test.moc"
