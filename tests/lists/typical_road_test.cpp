/*
 * Drives an operator's whole path through real windows over a fresh copy of the installation data.
 * It logs in, switches to the main window the login opens, creates list 1 with a grid popup
 * command, and enters three items whose postage it checks on screen. It then checks the stored
 * rows and the list amount. The same check runs again after the recalculation command, so the
 * prices stored by the entry window and by the recalculation must agree.
 */
#include "app/keyboard.h"
#include "core/storage.h"
#include "lists/item_entry_window.h"
#include "lists/list_header_dialog.h"
#include "lists/lists_window_helpers.h"
#include "support/scripted_messenger.h"
#include "support/test_data.h"
#include "users/login_window.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>

namespace {

// Finds a child by object name, as a line edit unless another type is given. If the child is
// absent it throws a runtime_error naming it, so a renamed control fails with its name instead of
// through a null pointer.
template <typename T = QLineEdit> T* control(QWidget* window, const char* name) {
    T* c = window->findChild<T*>(name);
    if (!c)
        throw std::runtime_error(std::string("no control ") + name);
    return c;
}

// Focuses the field first so the keystrokes from typeText reach it as a person's would.
void type(QWidget* window, const char* field, const QString& text) {
    control(window, field)->setFocus();
    typeText(control(window, field), text);
}

void click(QWidget* window, const char* button) {
    QTest::mouseClick(control<QPushButton>(window, button), Qt::LeftButton);
}

} // namespace

// The operator's day on the installation data: log in, make a list, enter its items, price them.
class TypicalRoadTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { quietDropDownWarnings(); }

    void aListOfThreeItemsFromLoginToItsTotal() {
        TestData data;
        Storage storage;
        ScriptedMessenger messenger;
        KeyboardLayouts keyboard;
        // The user database is opened at the data path's main folder before the login window is
        // built on this storage.
        storage.DataBasaOpen(schema::Alias::User, data.dataPath() + "/main");
        TForm11 login(storage, messenger, keyboard, StartupOptions{data.dataPath(), data.settingsPath(), 0});
        login.show();
        type(&login, "Edit2", "admin");
        type(&login, "Edit1", "admin");
        click(&login, "BitBtn1");
        TForm1* main = login.mainWindow();
        // mainWindow must return the window opened by BitBtn1; null means the login as admin
        // failed.
        QVERIFY(main);
        QApplication::setActiveWindow(main);
        // Waiting for activation makes later focus changes and action triggers land on the main
        // window and not on the login window.
        QVERIFY(QTest::qWaitForWindowActive(main));
        main->findChild<QAction*>("N3")->trigger();

        // A popup command the way the operator gives it: focus the grid, open its menu, choose.
        auto command = [&](const char* grid, const char* name) {
            // Activation is renewed on every call, after any dialog a previous command opened.
            // IdleProc is run by hand so that the visibility of the actions is current before it
            // is checked.
            QApplication::setActiveWindow(main);
            main->findChild<QTableView*>(grid)->setFocus();
            main->IdleProc();
            QAction* action = main->findChild<QAction*>(name);
            QVERIFY2(action->isVisible(), name);
            action->trigger();
        };

        // The header dialog opened by N9 on DBGrid2 must propose number 1 in Edit1. After BitBtn1
        // the current list is list 1, which the entry dialog and the SQL checks depend on.
        QVERIFY(whileModal<TForm6>([&] { command("DBGrid2", "N9"); },
                                   [&](TForm6& header) {
                                       QCOMPARE(control(&header, "Edit1")->text(), "1");
                                       choose(control<QComboBox>(&header, "LEdit1"), 2); // registered letter
                                       choose(control<QComboBox>(&header, "LEdit2"), 1); // within the country
                                       click(&header, "BitBtn1");
                                   }));
        QCOMPARE(main->currentList().list, 1);

        QVERIFY(whileModal<TForm7>([&] { command("DBGrid3", "N9"); },
                                   [&](TForm7& entry) {
                                       // An organisation, 45 g, no notice: 1.92 + 2 weight steps × 0.30 over
                                       // the first 20 g + fee 0.10 = 2.62; VAT 20 % 0.524 → 0.52; 3.14.
                                       type(&entry, "surname", "ООО");
                                       type(&entry, "weight", "45");
                                       click(&entry, "compute");
                                       QCOMPARE(control(&entry, "postage")->text(), "3,14");
                                       click(&entry, "next");

                                       // МЕЛЬНИК ТАТЬЯНА АЛЕКСАНДРОВНА, 20 g (no step beyond the first),
                                       // registered notice to an organisation 1.56, handed over
                                       // personally: 1.92 + 0.10 + 1.56 = 3.58; VAT 0.716 → 0.72; 4.30.
                                       type(&entry, "surname", "МЕЛЬ");
                                       type(&entry, "firstName", "Т");
                                       type(&entry, "patronymic", "А");
                                       type(&entry, "weight", "20");
                                       choose(control<QComboBox>(&entry, "notice"), 2);
                                       choose(control<QComboBox>(&entry, "specialMarks"), 2);
                                       click(&entry, "compute");
                                       QCOMPARE(control(&entry, "postage")->text(), "4,30");
                                       click(&entry, "next");

                                       // ИВАНЕНКО ПАВЕЛ СЕРГЕЕВИЧ, 100 g: 5 steps exactly, 4 of them beyond
                                       // the first: 1.92 + 4 × 0.30 + 0.10 = 3.22; VAT 0.644 → 0.64; 3.86.
                                       type(&entry, "surname", "ИВ");
                                       type(&entry, "firstName", "П");
                                       type(&entry, "patronymic", "С");
                                       type(&entry, "weight", "100");
                                       click(&entry, "compute");
                                       QCOMPARE(control(&entry, "postage")->text(), "3,86");
                                       click(&entry, "ok");
                                   }));
        // Neither list creation nor any of the three items may have shown a message.
        QVERIFY(messenger.shown.isEmpty());

        struct Expected {
            QString surname;
            double summa;
            int uved;
            int pravit;
        };
        // МЕЛЬНИК stores 2 in Uved and Pravit, matching index 2 chosen in the notice and
        // specialMarks boxes. The first surname is stored as completed from ООО.
        const Expected expected[] = {
            {"ООО ПРИМЕР-ТОРГ", 3.14, 0, 0}, {"МЕЛЬНИК", 4.30, 2, 2}, {"ИВАНЕНКО", 3.86, 0, 0}};
        // Rows ordered by Nom must run 1, 2, 3 in entry order, each with Pr 2, and there must be
        // no fourth row. The list's Amount must be the sum of the prices: 3.14 + 4.30 + 3.86 =
        // 11.30.
        auto check = [&] {
            QSqlQuery q =
                storage.exec("SELECT Nom, F_to, Summa, Uved, Pravit, Pr FROM Dept.Spo WHERE List = 1 "
                             "ORDER BY Nom");
            for (int k = 0; k < 3; ++k) {
                QVERIFY(q.next());
                QCOMPARE(q.value(0).toInt(), k + 1);
                QCOMPARE(q.value(1).toString(), expected[k].surname);
                QCOMPARE(q.value(2).toDouble(), expected[k].summa);
                QCOMPARE(q.value(3).toInt(), expected[k].uved);
                QCOMPARE(q.value(4).toInt(), expected[k].pravit);
                QCOMPARE(q.value(5).toInt(), 2);
            }
            QVERIFY(!q.next());
            QCOMPARE(storage.scalar("SELECT Amount FROM Dept.List WHERE List = 1").toDouble(), 11.30);
        };
        check();
        QCOMPARE(main->findChild<QTableView*>("DBGrid3")->model()->rowCount(), 3);

        // The list recalculation prices the stored items as the window did.
        command("DBGrid2", "N26");
        // The recalculation must raise no message and leave the rows and the amount as the window
        // stored them.
        QVERIFY(messenger.shown.isEmpty());
        check();
    }
};

QTEST_MAIN(TypicalRoadTest)
#include "typical_road_test.moc"
