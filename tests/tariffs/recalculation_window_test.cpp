/*
 * Drives list recalculation through the main window. Each test fills a TariffStore, opens the
 * window on the lists view and triggers the recalculation action. It then reads the grids, the
 * scripted messenger and the status bar. Grid 2 shows the lists with their sums, and grid 3 shows
 * the current list's items. The stop test runs a long list and clicks the progress dialog's stop
 * button from a timer, then checks the store directly.
 */
#include "app/app_messages.h"
#include "core/codes.h"
#include "lists/list_messages.h"
#include "support/main_window_fixture.h"
#include "tariffs/tariff_messages.h"
#include "tariffs/tariff_store.h"
#include "widgets/widget_messages.h"

#include <QAction>
#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <memory>

namespace {

// The main window over a store with the small tariff set, showing the lists view.
struct Fixture {
    TariffStore store;
    ScriptedMessenger messenger;
    KeyboardLayouts keyboard;
    std::unique_ptr<TForm1> window;

    // prepare runs before the window starts, so the window finds the filled store when it opens.
    // Action N3 then switches to the lists view.
    explicit Fixture(const std::function<void(TariffStore&)>& prepare) {
        prepare(store);
        window = startMainWindow(store.storage, messenger, keyboard, store.data);
        window->findChild<QAction*>("N3")->trigger();
    }
    QTableView* grid(int k) { return window->findChild<QTableView*>(QString("DBGrid%1").arg(k)); }
    // The texts a grid shows in the column with this caption.
    QStringList column(int k, const QString& caption) {
        QAbstractItemModel* model = grid(k)->model();
        // If no header matches, c ends at columnCount and every index is invalid. The result is
        // then a list of empty strings rather than a failure.
        int c = 0;
        while (c < model->columnCount() && model->headerData(c, Qt::Horizontal).toString() != caption)
            ++c;
        QStringList texts;
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, c).data().toString();
        return texts;
    }
    void recalculate() { window->findChild<QAction*>("N26")->trigger(); }
};

} // namespace

class RecalculationWindowTest : public QObject {
    Q_OBJECT
private slots:
    void recalculatesTheCurrentListAndShowsItAgain() {
        Fixture f([](TariffStore& s) {
            s.addList({.list = 1});
            s.addItem(1, {.nom = 9});
            s.addItem(1, {.nom = 12, .mkat = codes::kPopulation});
            s.addList({.list = 2});
            s.addItem(2, {.nom = 4, .summa = 1});
        });
        f.recalculate();
        QCOMPARE(f.messenger.shown, QStringList());
        QCOMPARE(f.column(3, "Номер ПО"), QStringList({"1", "2"}));
        // Texts use a comma as the decimal separator. The item prices 2.39 and 1.64 add up to the
        // list's 4,03. List 2 still shows 0,00, because only the current list is recalculated.
        QCOMPARE(f.column(3, "Стоимость"), QStringList({"2,39", "1,64"}));
        QCOMPARE(f.column(2, "Сумма"), QStringList({"4,03", "0,00"}));
        // After the recalculation, both grids are back on their first row and the item grid
        // repaints again.
        QCOMPARE(f.grid(2)->currentIndex().row(), 0);
        QCOMPARE(f.grid(3)->currentIndex().row(), 0);
        QVERIFY(f.grid(3)->updatesEnabled());
    }

    void tellsWhyAListCannotBeRecalculatedAndLeavesIt() {
        Fixture f([](TariffStore& s) {
            s.addList({.list = 1, .kind = 2, .direction = codes::kCis, .amount = 7});
            s.addItem(1, {.nom = 3, .mas = 30, .summa = 3});
            s.addItem(1, {.nom = 5, .surname = "Петров", .mas = 60, .summa = 4});
        });
        f.recalculate();
        // A single message names the failing item by its stored number and surname. The grids keep
        // the old numbers, sums and amount.
        QCOMPARE(f.messenger.shown.size(), 1);
        QVERIFY(f.messenger.shown.first().startsWith("Отправление № 5 «Петров». Стоимость не рассчитана"));
        QCOMPARE(f.column(3, "Номер ПО"), QStringList({"3", "5"}));
        QCOMPARE(f.column(3, "Стоимость"), QStringList({"3,00", "4,00"}));
        QCOMPARE(f.column(2, "Сумма"), QStringList({"7,00"}));
        QVERIFY(f.grid(3)->updatesEnabled());
    }

    void theStopButtonLeavesTheListAsItWas() {
        // A list long enough for the progress window to come up; «Прервать» is clicked as soon as it does.
        constexpr int kItems = 500000;
        Fixture f([](TariffStore& s) {
            s.addList({.list = 1, .amount = 7});
            s.addItem(1, {.nom = 1, .summa = 1});
            // A recursive query copies item 1's columns for Nom 2 through kItems, giving 500 000
            // identical items, each with Summa 1.
            s.storage.exec(
                QString("INSERT INTO Dept.Spo (Nom, F_to, List, Mkat, Mas, Cena, Uved, Otpr, Strana, "
                        "Vruch, N_tpo, Summa) WITH RECURSIVE n(k) AS (SELECT 2 UNION ALL SELECT k + 1 "
                        "FROM n WHERE k < %1) SELECT k, F_to, List, Mkat, Mas, Cena, Uved, Otpr, "
                        "Strana, Vruch, N_tpo, Summa FROM n, Dept.Spo WHERE Nom = 1")
                    .arg(kItems));
        });
        bool clicked = false;
        QTimer stopper;
        // Fires every 10 ms while the recalculation runs. It clicks «Прервать» once, the first
        // time the progress dialog is visible.
        stopper.callOnTimeout([&] {
            auto* progress = f.window->findChild<QProgressDialog*>("recalculationProgress");
            if (clicked || !progress || !progress->isVisible())
                return;
            auto* stop = progress->findChild<QPushButton*>();
            QVERIFY(stop);
            QCOMPARE(stop->text(), widget_messages::kStop);
            QTest::mouseClick(stop, Qt::LeftButton);
            clicked = true;
        });
        stopper.start(10);
        f.recalculate();
        stopper.stop();
        QVERIFY(clicked);
        QCOMPARE(f.messenger.shown, QStringList());
        // A stop is reported in the status bar for list 1, not through the messenger.
        QCOMPARE(f.window->statusBar()->currentMessage(), app_messages::recalculationStopped(1));
        QCOMPARE(f.store.amount(1), 7.0);
        // No item got a new sum and none was removed, so the stop wrote nothing.
        QCOMPARE(f.store.storage.scalar("SELECT count(*) FROM Dept.Spo WHERE Summa <> 1").toInt(), 0);
        QCOMPARE(f.store.storage.scalar("SELECT count(*) FROM Dept.Spo").toInt(), kItems);
    }

    void anEmptyListHasNothingToRecalculate() {
        Fixture f([](TariffStore& s) { s.addList({.list = 1}); });
        f.recalculate();
        // An empty list is reported through the messenger, unlike a stop.
        QCOMPARE(f.messenger.shown, QStringList({tariff_messages::kNothingToPrice}));
    }
};

QTEST_MAIN(RecalculationWindowTest)
#include "recalculation_window_test.moc"
