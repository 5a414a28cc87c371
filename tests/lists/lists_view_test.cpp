/*
 * Drives the main window's lists view through its popup commands the way an operator does, then
 * checks the stored lists and items, the current list and the messages shown. Each test builds a
 * Fixture over a fresh store, whose arrange step adds lists and items after prepareListsData. The
 * fixture then switches to the lists view and offers helpers to select rows, run a command and
 * read the store back as short strings. Dialogs opened by a command are driven inside whileModal
 * while they are on screen. Answers to questions are queued on the messenger before the command
 * runs.
 */
#include "core/codes.h"
#include "lists/list_header_dialog.h"
#include "lists/list_messages.h"
#include "lists/lists_test_data.h"
#include "lists/lists_window_helpers.h"
#include "lists/typed_item_window.h"
#include "support/main_window_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <memory>

namespace {

// The main window in its lists view over a fresh store with the lists arrange made.
struct Fixture : MainWindowFixture {
    // Reference rows go in before the test's own arrange, so the lists and items it inserts can
    // use kUnn and the kinds and directions set up there.
    explicit Fixture(const std::function<void(Storage&)>& arrange = {})
        : MainWindowFixture([&](Storage& s) {
              prepareListsData(s);
              if (arrange)
                  arrange(s);
          }) {
        // Triggered only once the store is arranged, so the view opens on the lists inserted
        // above.
        trigger("N3");
    }
    Session& session() { return window->session(); }
    // Runs a popup entry the way the operator does: focus the grid, open its menu, choose.
    void command(int gridNumber, const char* name) {
        // The window is active again once a dialog it opened has closed.
        QApplication::setActiveWindow(window.get());
        grid(gridNumber)->setFocus();
        // The idle step runs before the lookup, so the visibility checked below follows the grid
        // that has just taken focus.
        window->IdleProc();
        QAction* action = window->findChild<QAction*>(name);
        // A hidden entry fails the test instead of running a command the operator could not reach
        // from the menu.
        if (!action->isVisible())
            throw std::runtime_error(std::string(name) + " is not offered");
        action->trigger();
    }
    // Both helpers select column 1; grid 2 holds the lists and grid 3 the items of the current
    // list.
    void selectList(int row) { grid(2)->setCurrentIndex(grid(2)->model()->index(row, 1)); }
    void selectItem(int row) { grid(3)->setCurrentIndex(grid(3)->model()->index(row, 1)); }
    int currentList() { return window->currentList().list; }
    int itemRows() { return grid(3)->model()->rowCount(); }
    // The items as "list/number" in row order.
    QString items() {
        QStringList out;
        // Ordered by I_nom, the row id, so a renumbered item keeps its place in the string, as in
        // "10/1 4/1 10/2".
        QSqlQuery q = storage.exec("SELECT List, Nom FROM Dept.Spo ORDER BY I_nom");
        while (q.next())
            out << q.value(0).toString() + '/' + q.value(1).toString();
        return out.join(' ');
    }
    QString lists() {
        QStringList out;
        // Amounts appear as stored, so list 2 holding items of 2.5 and 1 shows as "2:3.5".
        QSqlQuery q = storage.exec("SELECT List, Amount FROM Dept.List ORDER BY List");
        while (q.next())
            out << q.value(0).toString() + ':' + q.value(1).toString();
        return out.join(' ');
    }
};

// Looks a dialog control up by object name; gives null when no child of that type and name exists.
template <typename T> T* control(TForm6& dialog, const char* name) {
    return dialog.findChild<T*>(name);
}

} // namespace

class ListViewCommandsTest : public QObject {
    Q_OBJECT
private slots:
    // Installed once for the whole run, before any drop-down is opened by choose.
    void initTestCase() { quietDropDownWarnings(); }

    // Lists 1, 2 and 5 exist, so the proposed number is 6, one above the highest rather than the
    // gap at 3. List 1 has payment mode 2 and is under the cursor when the dialog opens.
    void aNewListGetsTheNextNumberAndBecomesCurrent() {
        Fixture f([](Storage& s) {
            insertList(s, 1, 2, 1, 0, 2);
            insertList(s, 2);
            insertList(s, 5);
        });
        bool shown =
            whileModal<TForm6>([&] { f.command(2, "N9"); },
                               [&](TForm6& d) {
                                   QCOMPARE(d.windowTitle(), "Ввод нового списка");
                                   QCOMPARE(control<QLineEdit>(d, "Edit1")->text(), "6");
                                   QCOMPARE(control<QComboBox>(d, "LEdit1")->currentText(), "");
                                   // The payment mode of the list under the cursor is proposed.
                                   QVERIFY(control<QCheckBox>(d, "CBox2")->isChecked());
                                   choose(control<QComboBox>(d, "LEdit1"), 2);
                                   choose(control<QComboBox>(d, "LEdit2"), 3);
                                   QTest::mouseClick(control<QPushButton>(d, "BitBtn1"), Qt::LeftButton);
                               });
        QVERIFY(shown);
        QCOMPARE(f.session().ListMode, 1);
        // The new list is stored with amount 0 and becomes current, taking kind 2 and direction 3
        // from the choices made in the dialog.
        QCOMPARE(f.lists(), "1:0 2:0 5:0 6:0");
        QCOMPARE(f.currentList(), 6);
        QCOMPARE(f.window->currentList().pr, 2);
        QCOMPARE(f.window->currentList().direction, 3);
        QSqlQuery q = f.storage.exec("SELECT UNN, Oplata FROM Dept.List WHERE List = 6");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), kUnn);
        QCOMPARE(q.value(1).toInt(), 2);
        // A successful add shows no message.
        QVERIFY(f.messenger.shown.isEmpty());
    }

    // Number 1 is taken, so confirming shows one refusal, keeps the dialog up with focus on the
    // number and stores nothing; after BitBtn2 the number field is empty.
    void aTakenNumberCreatesNoList() {
        Fixture f([](Storage& s) { insertList(s, 1); });
        QVERIFY(whileModal<TForm6>([&] { f.command(2, "N9"); },
                                   [&](TForm6& d) {
                                       auto* number = control<QLineEdit>(d, "Edit1");
                                       number->clear();
                                       typeText(number, "1");
                                       choose(control<QComboBox>(d, "LEdit1"), 2);
                                       choose(control<QComboBox>(d, "LEdit2"), 1);
                                       QTest::mouseClick(control<QPushButton>(d, "BitBtn1"), Qt::LeftButton);
                                       QCOMPARE(f.messenger.shown.size(), 1);
                                       QCOMPARE(f.messenger.shown.first(), list_messages::numberTaken("1"));
                                       QVERIFY(d.isVisible());
                                       QVERIFY(number->hasFocus());
                                       QTest::mouseClick(control<QPushButton>(d, "BitBtn2"), Qt::LeftButton);
                                       QCOMPARE(number->text(), "");
                                   }));
        // The existing list is untouched and stays current.
        QCOMPARE(f.lists(), "1:0");
        QCOMPARE(f.currentList(), 1);
    }

    // Lists 3 and 4 each have an item 1, and list 3 also has item 2. Renumbering list 3 must move
    // both of its items and leave list 4's item alone.
    void renumberingAListTakesItsItemsAlong() {
        Fixture f([](Storage& s) {
            insertList(s, 3, 2, 2);
            insertList(s, 4);
            insertItem(s, 3, 1);
            insertItem(s, 4, 1);
            insertItem(s, 3, 2);
        });
        QCOMPARE(f.currentList(), 3);
        // Each call opens the edit dialog through N19, where kind and direction are disabled, so
        // only the number can change; accepted tells whether the dialog must have closed after
        // BitBtn1.
        auto renumber = [&](const QString& to, bool accepted) {
            return whileModal<TForm6>([&] { f.command(2, "N19"); },
                                      [&](TForm6& d) {
                                          QCOMPARE(d.windowTitle(), "Редактирование списка");
                                          QVERIFY(!control<QPushButton>(d, "BitBtn3")->isVisible());
                                          QVERIFY(!control<QComboBox>(d, "LEdit1")->isEnabled());
                                          QVERIFY(!control<QComboBox>(d, "LEdit2")->isEnabled());
                                          auto* number = control<QLineEdit>(d, "Edit1");
                                          number->selectAll();
                                          typeText(number, to);
                                          QTest::mouseClick(control<QPushButton>(d, "BitBtn1"),
                                                            Qt::LeftButton);
                                          QCOMPARE(!d.isVisible(), accepted);
                                      });
        };
        // A taken number: refused, and neither the items nor the header move.
        QVERIFY(renumber("4", false));
        QCOMPARE(f.messenger.shown.size(), 1);
        QCOMPARE(f.items(), "3/1 4/1 3/2");
        QCOMPARE(f.lists(), "3:0 4:0");
        // After the refusal, OldList still holds 3, the number the edit started from.
        QCOMPARE(f.session().OldList, 3);

        // Number 10 is free: 3/1 and 3/2 become 10/1 and 10/2 in place, list 4's item stays, and
        // list 10 keeps direction 2 and becomes current with its two items shown.
        QVERIFY(renumber("10", true));
        QCOMPARE(f.session().ListMode, 2);
        QCOMPARE(f.items(), "10/1 4/1 10/2");
        QCOMPARE(f.lists(), "4:0 10:0");
        QCOMPARE(f.currentList(), 10);
        QCOMPARE(f.itemRows(), 2);
        QCOMPARE(f.window->currentList().direction, 2);
    }

    // An empty store, so there is no list under the cursor.
    void editAndDeleteWithNothingThere() {
        Fixture f;
        f.grid(2)->setFocus();
        f.window->IdleProc();
        // The menu offers no edit then; run directly, the command still answers.
        f.window->N19Click();
        QCOMPARE(f.messenger.shown, QStringList{list_messages::kNothingToEdit});
        // Deleting with nothing there adds no message to the one already shown.
        f.window->N20Click();
        QCOMPARE(f.messenger.shown.size(), 1);
    }

    // List 1 has two items and an amount of 3.5. Deleting it takes two confirmed steps: first its
    // items, then the empty list.
    void aListWithItemsIsDeletedInTwoSteps() {
        Fixture f([](Storage& s) {
            insertList(s, 1);
            insertList(s, 2);
            insertItem(s, 1, 1, 2.5);
            insertItem(s, 1, 2, 1);
            insertItem(s, 2, 1, 4);
            s.exec("UPDATE Dept.List SET Amount = 3.5 WHERE List = 1");
        });
        // Refusing the items question leaves everything stored.
        f.messenger.answers = {false};
        f.command(2, "N20");
        QCOMPARE(f.messenger.shown, QStringList{list_messages::kDeleteItemsQuestion});
        QCOMPARE(f.items(), "1/1 1/2 2/1");

        // Once its items are deleted, list 1 stays with amount 0, is still current and shows no
        // item rows; list 2's item is kept.
        f.messenger.answers = {true};
        f.command(2, "N20");
        QCOMPARE(f.items(), "2/1");
        QCOMPARE(f.lists(), "1:0 2:0");
        QCOMPARE(f.currentList(), 1);
        QCOMPARE(f.itemRows(), 0);

        // Answers are consumed in order, so the first delete of the now empty list is refused and
        // the second confirmed; both ask the list question, not the items one.
        f.messenger.answers = {false, true};
        f.command(2, "N20");
        QCOMPARE(f.lists(), "1:0 2:0");
        f.command(2, "N20");
        // mid(2) skips the two items questions asked in the earlier steps.
        QCOMPARE(f.messenger.shown.mid(2), QStringList(2, list_messages::kDeleteListQuestion));
        // With list 1 gone the cursor moves to list 2, and its one item is shown.
        QCOMPARE(f.lists(), "2:0");
        QCOMPARE(f.currentList(), 2);
        QCOMPARE(f.itemRows(), 1);
    }

    // Deleting item 2 of list 2 asks nothing, and focus stays on the items grid at row 1, which
    // now holds item 3.
    void aSingleItemIsDeletedWithoutAQuestion() {
        Fixture f([](Storage& s) {
            insertList(s, 1);
            insertList(s, 2);
            insertItem(s, 2, 1, 2.5);
            insertItem(s, 2, 2, 1.25);
            insertItem(s, 2, 3, 1);
        });
        f.selectList(1);
        f.selectItem(1);
        f.command(3, "N20");
        QVERIFY(f.messenger.shown.isEmpty());
        QCOMPARE(f.items(), "2/1 2/3");
        // The amount is recomputed from the remaining items, 2.5 + 1 = 3.5, rather than lowered
        // from the stored 0.
        QCOMPARE(f.lists(), "1:0 2:3.5");
        QCOMPARE(f.currentList(), 2);
        QCOMPARE(f.itemRows(), 2);
        QVERIFY(f.grid(3)->hasFocus());
        QCOMPARE(f.grid(3)->currentIndex().row(), 1);
    }

    // List 1 is under contract (dog 1) and holds item 4; list 2 has neither a contract nor items.
    void typedAddressItemCommandsOpenTheTypedAddressWindow() {
        Fixture f([](Storage& s) {
            insertList(s, 1, 2, 1, 1);
            insertList(s, 2);
            insertItem(s, 1, 4);
        });
        // The addressee control is off: items are entered with a typed address.
        f.session().NoAdrControl = codes::kOn;
        // The proposed item number is 5, one above the highest number 4.
        QVERIFY(whileModal<TForm8>([&] { f.command(3, "N9"); },
                                   [&](TForm8& entry) {
                                       QCOMPARE(entry.windowTitle(), list_messages::kNewItemCaption);
                                       QCOMPARE(entry.findChild<QLineEdit*>("itemNumber")->text(), "5");
                                       QVERIFY(entry.findChild<QPushButton*>("next")->isEnabled());
                                   }));
        QCOMPARE(f.session().ListMode, 1);
        // The tariff follows the list's contract flag: list 1 has one, and list 2 below has none.
        QVERIFY(f.session().CurTariff == TariffTables::forContract(true));
        QCOMPARE(f.items(), "1/4");

        // Editing opens the same window with the item's own number, and next is disabled there.
        f.selectItem(0);
        QVERIFY(whileModal<TForm8>([&] { f.command(3, "N19"); },
                                   [&](TForm8& entry) {
                                       QCOMPARE(entry.windowTitle(), list_messages::kEditItemCaption);
                                       QCOMPARE(entry.findChild<QLineEdit*>("itemNumber")->text(), "4");
                                       QVERIFY(!entry.findChild<QPushButton*>("next")->isEnabled());
                                   }));
        QCOMPARE(f.session().ListMode, 2);
        QVERIFY(f.messenger.shown.isEmpty());

        // A list without items: a new item is offered, there is nothing to edit.
        f.selectList(1);
        // An empty list starts item numbering at 1.
        QVERIFY(whileModal<TForm8>(
            [&] { f.command(3, "N9"); },
            [&](TForm8& entry) { QCOMPARE(entry.findChild<QLineEdit*>("itemNumber")->text(), "1"); }));
        QVERIFY(f.session().CurTariff == TariffTables::forContract(false));
        // The edit command is called directly because the menu does not offer it here, and it
        // answers with the nothing-to-edit message.
        QApplication::setActiveWindow(f.window.get());
        f.grid(3)->setFocus();
        f.window->N19Click();
        QCOMPARE(f.messenger.shown, QStringList{list_messages::kNothingToEdit});
    }
};

QTEST_MAIN(ListViewCommandsTest)
#include "lists_view_test.moc"
