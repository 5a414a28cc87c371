/*
 * Drives the tariffs view of the main window through its menu actions and checks its grids, titles
 * and the contract tariff editor against the store. TariffsWindow adds lookups to the main window
 * fixture: finding a label by number, moving grid 1 to the row of a kind, and counting a kind's
 * rows in a tariff table. A function passed to TariffsWindow prepares store rows for the case.
 * Dialogs are worked through whileModal: its first function acts on the open dialog, and its
 * second triggers the action that opens it. Results are then read back from the store.
 */
#include "support/main_window_fixture.h"
#include "support/modal.h"
#include "tariffs/tariff_grids.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QtTest>

namespace {

struct TariffsWindow : MainWindowFixture {
    using MainWindowFixture::MainWindowFixture;

    // Labels are found by object name: Label1, Label2 and so on.
    QLabel* label(int k) { return window->findChild<QLabel*>(QString("Label%1").arg(k)); }
    // Moves the kinds grid to a kind, as the arrow keys would.
    void selectKind(int kind) {
        // Searches column 1 for the kind code and makes column 2 of that row current, so the
        // detail grids follow as they would after a keyboard move. A kind not shown fails the
        // test.
        QTableView* kinds = grid(1);
        for (int row = 0; row < kinds->model()->rowCount(); ++row)
            if (kinds->model()->index(row, 1).data().toInt() == kind) {
                kinds->setCurrentIndex(kinds->model()->index(row, 2));
                return;
            }
        QFAIL("kind not shown");
    }
    // The kind is bound as the only parameter, so the SQL must contain exactly one placeholder.
    int count(const QString& sql, int kind) { return storage.scalar(sql, {kind}).toInt(); }
};

} // namespace

class TariffsViewTest : public QObject {
    Q_OBJECT
private slots:
    void selectionDrivesTheDetailGridsAndTitles() {
        TariffsWindow f;
        // After N7 the kinds grid must be visible and grid 6 must already hold rows.
        f.trigger("N7");
        QVERIFY(f.grid(1)->isVisible());
        QCOMPARE(f.grid(1)->model()->headerData(2, Qt::Horizontal).toString(), QString("Наименование ПО"));
        QVERIFY(f.grid(6)->model()->rowCount() > 0);
        // The action checks come after IdleProc, which the test calls directly.
        f.window->IdleProc();
        QVERIFY(f.action("N29")->isVisible());
        QVERIFY(f.action("N23")->isVisible());

        // Each detail row count is compared with the store, which proves the grids are filtered by
        // the selected kind. Kind 5 fills grid 2 from Sng, kind 47 fills grid 3 from Ecom, and
        // kind 2 fills grid 3 from Dz.
        f.selectKind(5);
        QCOMPARE(f.label(1)->text(), QString("Экспресс"));
        QCOMPARE(f.grid(2)->model()->headerData(3, Qt::Horizontal).toString(), QString("Население"));
        QCOMPARE(f.grid(2)->model()->rowCount(), f.count("SELECT count(*) FROM Tarify.Sng WHERE Po = ?", 5));

        f.selectKind(47);
        QCOMPARE(f.label(1)->text(), QString("СНГ"));
        QCOMPARE(f.label(2)->text(), QString("E-commerce"));
        QCOMPARE(f.grid(3)->model()->headerData(3, Qt::Horizontal).toString(), QString("Тариф"));
        QCOMPARE(f.grid(3)->model()->rowCount(),
                 f.count("SELECT count(*) FROM Tarify.Ecom WHERE Po = ?", 47));
        QVERIFY(f.grid(3)->model()->rowCount() > 0);

        f.selectKind(2);
        QCOMPARE(f.label(2)->text(), QString("ДЗ"));
        QCOMPARE(f.grid(2)->model()->headerData(3, Qt::Horizontal).toString(), QString("Простое"));
        QCOMPARE(f.grid(3)->model()->rowCount(), f.count("SELECT count(*) FROM Tarify.Dz WHERE Po = ?", 2));

        // After N16 the tariff grids and labels must be hidden. Grids 2 and 3 must show again
        // under N3.
        f.trigger("N16");
        QVERIFY(!f.grid(1)->isVisible() && !f.grid(2)->isVisible() && !f.label(1)->isVisible());
        f.trigger("N3"); // the lists view takes the window again
        QVERIFY(f.grid(2)->isVisible() && f.grid(3)->isVisible());
    }

    void layoutOfAnEightHundredBySixHundredArea() {
        // For an 800 by 600 area with arguments 60 and 100, the upper grid gets a height of 200,
        // the lower left grid a width of 233, and the lower right grid starts at 237.
        const tariff_grids::Layout l = tariff_grids::TarifGrid(800, 600, 60, 100);
        QCOMPARE(l.upper.height(), 200);
        QCOMPARE(l.lowerLeft.width(), 233);
        QCOMPARE(l.lowerRight.left(), 237);
    }

    // Texts that are no numbers store 0; the check boxes write their flags; Cancel
    // leaves everything; a kind without contract rows gets them.
    void contractTariffEditor() {
        // The seed clears kind 2's Vpo_d and Ke_ys_d rows, so the editor starts with no rows for
        // that kind.
        TariffsWindow f([](Storage& s) {
            s.exec("DELETE FROM Tarify.Vpo_d WHERE Npp_vpo = 2");
            s.exec("DELETE FROM Tarify.Ke_ys_d WHERE Po = 2");
        });
        f.trigger("N7");
        f.selectKind(2);
        whileModal(
            [](QDialog* d) {
                QCOMPARE(d->windowTitle(), QString("Тарификация договорного тарифа"));
                QVERIFY(d->findChild<QLabel*>("LabelEdit1")
                            ->text()
                            .startsWith("Стоимость ПО для юридических лиц весом 20"));
                // The price field has focus when the dialog opens. "1,25", written with a decimal
                // comma, must be stored as 1.25.
                auto* price = d->findChild<QLineEdit*>("Edit1");
                QVERIFY(price->hasFocus());
                price->selectAll();
                QTest::keyClicks(price, "1,25");
                // "x" is no number, so VAT must be stored as 0.
                auto* vat = d->findChild<QLineEdit*>("Edit7");
                vat->selectAll();
                QTest::keyClicks(vat, "x");
                // Check6L_2 sets the 6L flag of key row 2 only, so rows 1 and 3 stay 0 in the
                // check below.
                QTest::mouseClick(d->findChild<QCheckBox*>("Check6L_2"), Qt::LeftButton);
                // BitBtn1 confirms the dialog. The checks that follow read the rows the editor
                // created.
                QTest::mouseClick(d->findChild<QPushButton*>("BitBtn1"), Qt::LeftButton);
            },
            [&] { f.trigger("N23"); });
        QSqlQuery vpo = f.storage.exec("SELECT P_vponf, Nds, M_po FROM Tarify.Vpo_d WHERE Npp_vpo = 2");
        QVERIFY(vpo.next());
        QCOMPARE(vpo.value(0).toDouble(), 1.25);
        QCOMPARE(vpo.value(1).toDouble(), 0.0);
        // The created row keeps 20 in M_po, the weight named in the label.
        QCOMPARE(vpo.value(2).toDouble(), 20.0);
        QSqlQuery keys = f.storage.exec(R"(SELECT Npo, "6L" FROM Tarify.Ke_ys_d WHERE Po = 2 ORDER BY Npo)");
        QList<QPair<int, int>> rows;
        while (keys.next())
            rows << qMakePair(keys.value(0).toInt(), keys.value(1).toInt());
        QCOMPARE(rows, (QList<QPair<int, int>>{{1, 0}, {2, 1}, {3, 0}}));

        // Toggles the flag and types a digit, then BitBtn2 cancels. The flag must stay 1, the
        // price 1.25, and Vpo_d must still hold one row for kind 2.
        whileModal(
            [](QDialog* d) {
                QTest::mouseClick(d->findChild<QCheckBox*>("Check6L_2"), Qt::LeftButton);
                QTest::keyClicks(d->findChild<QLineEdit*>("Edit1"), "9");
                QTest::mouseClick(d->findChild<QPushButton*>("BitBtn2"), Qt::LeftButton);
            },
            [&] { f.trigger("N23"); });
        QCOMPARE(f.storage.scalar(R"(SELECT "6L" FROM Tarify.Ke_ys_d WHERE Po = 2 AND Npo = 2)").toInt(), 1);
        QCOMPARE(f.storage.scalar("SELECT P_vponf FROM Tarify.Vpo_d WHERE Npp_vpo = 2").toDouble(), 1.25);
        QCOMPARE(f.storage.scalar("SELECT count(*) FROM Tarify.Vpo_d WHERE Npp_vpo = 2").toInt(), 1);
    }

    void duplicatedContractRowIsRefused() {
        TariffsWindow f([](Storage& s) {
            // Copies kind 1's contract row, so Vpo_d holds two rows for that kind.
            s.exec("INSERT INTO Tarify.Vpo_d (Npp_vpo, P_vponf) SELECT Npp_vpo, P_vponf FROM Tarify.Vpo_d "
                   "WHERE Npp_vpo = 1");
        });
        f.trigger("N7");
        f.selectKind(1);
        f.messenger.answers.clear();
        // With two contract rows for the kind, N23 must show a message about several rows.
        f.trigger("N23");
        QVERIFY(!f.messenger.shown.isEmpty());
        QVERIFY(f.messenger.shown.last().contains("несколько строк"));
    }
};

QTEST_MAIN(TariffsViewTest)
#include "tariffs_view_test.moc"
