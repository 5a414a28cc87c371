/*
 * Drives the list header dialog TForm6 as an operator would, with key clicks, mouse clicks and
 * chosen entries, over a fresh store seeded with list data. Fixture builds the store, session and
 * dialog. openNew or openEdit sets session.ListMode, prepares the dialog and shows it. show then
 * waits until the dialog is active, so that clicks reach the focused control. The checks cover the
 * controls' state, the session fields the dialog keeps in step (CurPo, CurNapr, CurOplata), the
 * messages the ScriptedMessenger records in its shown list, where focus lands after a refusal, and
 * the rows in Dept.List. Several tests reopen one dialog to see which choices survive from one use
 * to the next.
 */
#include "core/codes.h"
#include "core/session.h"
#include "core/storage.h"
#include "lists/client_list_window.h"
#include "lists/list_commands.h"
#include "lists/list_header_dialog.h"
#include "lists/list_messages.h"
#include "lists/lists_test_data.h"
#include "lists/lists_window_helpers.h"
#include "support/scripted_messenger.h"
#include "support/test_data.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <memory>

namespace {

// The header dialog over a fresh store, shown as the add or edit command shows it.
struct Fixture {
    TestData data;
    Storage storage;
    Session session;
    ScriptedMessenger messenger;
    std::unique_ptr<TForm6> dialog;

    // Every Fixture opens its own copy, so each case in a loop starts from the same seeded store.
    Fixture() {
        storage.openAll(data.dataPath());
        prepareListsData(storage);
        session.DataPath = data.dataPath();
        dialog = std::make_unique<TForm6>(storage, session, messenger);
    }
    // currentOplata is the payment mode proposed to the new list: 1 checks CBox1, 2 checks CBox2,
    // 0 neither.
    void openNew(const QString& number = "7", int currentOplata = 0) {
        session.ListMode = codes::kAdding;
        dialog->prepareNewList(number, currentOplata);
        show();
    }
    // OldList is set to the stored number before prepareEdit; hasItems decides whether kind and
    // direction are locked.
    void openEdit(qint64 row, bool hasItems) {
        session.ListMode = codes::kEditing;
        ListHeader header = readListHeader(storage, row);
        session.OldList = header.List;
        dialog->prepareEdit(row, header, hasItems);
        show();
    }
    // A dialog that never becomes active would leave later key clicks without a target, so the
    // test stops here instead.
    void show() {
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        if (!QTest::qWaitForWindowActive(dialog.get()))
            throw std::runtime_error("the dialog did not become active");
    }
    // A renamed or missing control throws with its name rather than yielding null.
    template <typename T> T* control(const char* name) {
        T* c = dialog->findChild<T*>(name);
        if (!c)
            throw std::runtime_error(std::string("no control ") + name);
        return c;
    }
    // The number is Edit1, the kind LEdit1 and the direction LEdit2.
    QLineEdit* number() { return control<QLineEdit>("Edit1"); }
    QComboBox* kind() { return control<QComboBox>("LEdit1"); }
    QComboBox* direction() { return control<QComboBox>("LEdit2"); }
    QCheckBox* box(const char* name) { return control<QCheckBox>(name); }
    QPushButton* button(const char* name) { return control<QPushButton>(name); }
    // Reads the application's focus widget, which is empty when nothing has focus.
    QString focused() {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    }
    int listCount() { return storage.scalar("SELECT COUNT(*) FROM Dept.List").toInt(); }
};

} // namespace

class ListHeaderDialogTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before all test slots.
    void initTestCase() { quietDropDownWarnings(); }

    // Non-digits are dropped as they are typed: "1a2-Б3 4" leaves "1234". Return moves Edit1 to
    // DEdit1 to LEdit1 without closing the dialog.
    void theNumberTakesDigitsAndEnterMovesOn() {
        Fixture f;
        f.openNew("");
        QCOMPARE(f.dialog->windowTitle(), "Ввод нового списка");
        QCOMPARE(f.focused(), "Edit1");
        typeText(f.number(), "1a2-Б3 4");
        QCOMPARE(f.number()->text(), "1234");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(f.control<QDateEdit>("DEdit1")->hasFocus());
        QCOMPARE(f.control<QDateEdit>("DEdit1")->displayFormat(), "dd.MM.yyyy");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(f.focused(), "LEdit1");
        QVERIFY(f.dialog->isVisible());
        // Letters do not search the directions: only digits pass there.
        f.direction()->setFocus();
        typeText(f.direction(), "С");
        QCOMPARE(f.direction()->currentIndex(), -1);
        QTest::keyClick(f.direction(), Qt::Key_Return);
        QCOMPARE(f.focused(), "CBox1");
    }

    void parcelsGoWithinTheCountryAndNeitherParcelsNorExpressArePaidByStamps() {
        Fixture f;
        f.openNew();
        // With direction 3 and CBox1 on, choosing kind 4 forces CurNapr to 1 and blanks and
        // disables the direction. It also clears and disables CBox1, so CurOplata drops to 0,
        // while CBox2 stays usable.
        choose(f.direction(), 3);
        f.box("CBox1")->click();
        QCOMPARE(f.session.CurOplata, 1);
        choose(f.kind(), 4);
        QVERIFY(!f.direction()->isEnabled());
        QCOMPARE(f.direction()->currentText(), "");
        QCOMPARE(f.session.CurNapr, 1);
        QCOMPARE(f.session.CurPo, 4);
        QVERIFY(!f.box("CBox1")->isEnabled());
        QVERIFY(!f.box("CBox1")->isChecked());
        QCOMPARE(f.session.CurOplata, 0);
        QVERIFY(f.box("CBox2")->isEnabled());

        // Kind 5 gives the direction back but keeps CBox1 off; only kind 2 re-enables it, and none
        // of these choices shows a message.
        choose(f.kind(), 5);
        QVERIFY(f.direction()->isEnabled());
        QVERIFY(!f.box("CBox1")->isEnabled());
        choose(f.kind(), 2);
        QVERIFY(f.box("CBox1")->isEnabled());
        QVERIFY(f.messenger.shown.isEmpty());

        choose(f.kind(), 4);
        // OK stores the forced values: Pr 4, N_po 1, Oplata 0; storedList returns the new rowid.
        QTest::mouseClick(f.button("BitBtn1"), Qt::LeftButton);
        QCOMPARE(f.dialog->result(), int(QDialog::Accepted));
        QSqlQuery q = f.storage.exec("SELECT List, Pr, N_po, Oplata FROM Dept.List");
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 7);
        QCOMPARE(q.value(1).toInt(), 4);
        QCOMPARE(q.value(2).toInt(), 1);
        QCOMPARE(q.value(3).toInt(), 0);
        QCOMPARE(f.dialog->storedList(), f.storage.scalar("SELECT rowid FROM Dept.List").toLongLong());
    }

    void expressAbroadIsRefusedWhicheverIsChosenLast() {
        Fixture f;
        f.openNew();
        // The pairing is refused whichever half comes last. The message is shown each time and
        // focus goes to the control just chosen: the kind first, then the direction. Direction 1
        // in between is accepted silently.
        choose(f.direction(), 2);
        choose(f.kind(), 5);
        QCOMPARE(f.messenger.shown, QStringList{list_messages::kNotProcessed});
        QCOMPARE(f.focused(), "LEdit1");

        choose(f.direction(), 1);
        QCOMPARE(f.messenger.shown.size(), 1);
        choose(f.direction(), 3);
        QCOMPARE(f.messenger.shown, QStringList(2, list_messages::kNotProcessed));
        QCOMPARE(f.focused(), "LEdit2");
        QVERIFY(!f.dialog->clientListAllowed());

        // OK checks the pairing again; the third refusal moves focus back to the direction and
        // stores nothing.
        f.number()->setFocus();
        QTest::mouseClick(f.button("BitBtn1"), Qt::LeftButton);
        QCOMPARE(f.messenger.shown, QStringList(3, list_messages::kNotProcessed));
        QCOMPARE(f.focused(), "LEdit2");
        QVERIFY(f.dialog->isVisible());
        QCOMPARE(f.listCount(), 0);
    }

    void okRefusesAnIncompleteHeader() {
        struct Case {
            QString number;
            int kind, direction;
            QString message, focus;
        };
        // A zero kind or direction means left unchosen; a number of spaces counts as missing.
        const Case cases[] = {
            {"", 2, 1, list_messages::kNumberMissing, "Edit1"},
            {"  ", 2, 1, list_messages::kNumberMissing, "Edit1"},
            {"7", 0, 1, list_messages::kKindMissing, "LEdit1"},
            {"7", 2, 0, list_messages::kDirectionMissing, "LEdit2"},
        };
        for (const Case& c : cases) {
            Fixture f;
            f.openNew(c.number);
            if (c.kind)
                choose(f.kind(), c.kind);
            if (c.direction)
                choose(f.direction(), c.direction);
            // Focus starts on CheckBox2, so the focus check proves OK moved it to the missing
            // field.
            f.box("CheckBox2")->setFocus();
            QTest::mouseClick(f.button("BitBtn1"), Qt::LeftButton);
            QCOMPARE(f.messenger.shown, QStringList{c.message});
            QCOMPARE(f.focused(), c.focus);
            QVERIFY(f.dialog->isVisible());
            QCOMPARE(f.listCount(), 0);
        }
    }

    void aTakenNumberIsRefusedByTheStoreAndTheDialogStaysOpen() {
        Fixture f;
        // Number 7 exists beforehand, so the refusal comes from createList in the store, not from
        // the dialog's own checks.
        insertList(f.storage, 7);
        f.openNew("7");
        choose(f.kind(), 2);
        choose(f.direction(), 1);
        QTest::mouseClick(f.button("BitBtn1"), Qt::LeftButton);
        QCOMPARE(f.messenger.shown.size(), 1);
        QCOMPARE(f.messenger.shown.first(), list_messages::numberTaken("7"));
        QVERIFY(f.dialog->isVisible());
        QCOMPARE(f.focused(), "Edit1");
        QCOMPARE(f.listCount(), 1);

        // The dialog stays usable after the refusal: replacing the number with 8 stores it and
        // closes.
        f.number()->selectAll();
        typeText(f.number(), "8");
        QTest::mouseClick(f.button("BitBtn1"), Qt::LeftButton);
        QVERIFY(!f.dialog->isVisible());
        QCOMPARE(f.storage.scalar("SELECT MAX(List) FROM Dept.List").toInt(), 8);
    }

    void theContractBoxFollowsTheKindsContractPrice() {
        Fixture f;
        f.openNew();
        // CheckBox1 stays disabled until a kind with a contract price is chosen.
        QVERIFY(!f.box("CheckBox1")->isEnabled());
        choose(f.kind(), 2);
        QVERIFY(f.box("CheckBox1")->isEnabled());
        f.box("CheckBox1")->click();
        // A zero price, a blank price and no contract row at all give no contract.
        for (int kind : {5, 7, 1}) {
            choose(f.kind(), kind);
            QVERIFY(!f.box("CheckBox1")->isEnabled());
            QVERIFY2(f.box("CheckBox1")->isChecked(), "the box is never cleared by the kind");
            QCOMPARE(f.dialog->header().Dog, 0);
        }
        choose(f.kind(), 4);
        QVERIFY(f.box("CheckBox1")->isEnabled());
        QCOMPARE(f.dialog->header().Dog, 1);
        QTest::mouseClick(f.button("BitBtn1"), Qt::LeftButton);
        QCOMPARE(f.storage.scalar("SELECT Dog FROM Dept.List WHERE List = 7").toInt(), 1);

        // The next use finds the box still checked: stored where the kind has a contract price...
        f.openNew("8");
        QVERIFY(f.box("CheckBox1")->isChecked());
        choose(f.kind(), 2);
        choose(f.direction(), 2);
        QTest::mouseClick(f.button("BitBtn1"), Qt::LeftButton);
        QCOMPARE(f.storage.scalar("SELECT Dog FROM Dept.List WHERE List = 8").toInt(), 1);
        // ...and not where it has none.
        f.openNew("9");
        choose(f.kind(), 5);
        choose(f.direction(), 1);
        QVERIFY(f.box("CheckBox1")->isChecked());
        QTest::mouseClick(f.button("BitBtn1"), Qt::LeftButton);
        QCOMPARE(f.storage.scalar("SELECT Dog FROM Dept.List WHERE List = 9").toInt(), 0);
    }

    void paymentBoxesExcludeEachOther() {
        Fixture f;
        // Proposing 2 checks CBox2 and disables CBox1; each box, while checked, keeps the other
        // disabled, and CurOplata and header().Oplata follow the clicks.
        f.openNew("7", 2);
        QVERIFY(f.box("CBox2")->isChecked());
        QVERIFY(!f.box("CBox1")->isEnabled());
        QCOMPARE(f.session.CurOplata, 2);
        f.box("CBox2")->click();
        QCOMPARE(f.session.CurOplata, 0);
        QVERIFY(f.box("CBox1")->isEnabled());
        f.box("CBox1")->click();
        QCOMPARE(f.session.CurOplata, 1);
        QVERIFY(!f.box("CBox2")->isEnabled());
        QCOMPARE(f.dialog->header().Oplata, 1);
        f.box("CBox1")->click();
        QVERIFY(f.box("CBox2")->isEnabled());
        QCOMPARE(f.dialog->header().Oplata, 0);

        // Opening again proposes the payment mode of the list under the cursor.
        QTest::mouseClick(f.button("BitBtn2"), Qt::LeftButton);
        f.openNew("7", 1);
        QVERIFY(f.box("CBox1")->isChecked());
        QVERIFY(!f.box("CBox2")->isChecked());
        QVERIFY(!f.box("CBox2")->isEnabled());
        QCOMPARE(f.session.CurOplata, 1);
    }

    void theClientListButtonChecksAndOpensTheWindowOnTheStoredHeader() {
        Fixture f;
        // List 3 exists so that the client list button can hit a taken number.
        insertList(f.storage, 3, 2, 1);
        f.openNew("");
        QVERIFY(f.button("BitBtn3")->isVisible());
        choose(f.kind(), 2);
        // With only the kind chosen the client list is not allowed; choosing a direction allows
        // it.
        QVERIFY(!f.dialog->clientListAllowed());
        choose(f.direction(), 2);
        QVERIFY(f.dialog->clientListAllowed());
        QVERIFY(f.button("BitBtn3")->isEnabled());

        // BitBtn3Click is called directly and checks in turn: a missing number, a taken number,
        // then an unprocessed kind and direction pairing. Each refusal sets focus and stores
        // nothing.
        f.dialog->BitBtn3Click();
        QCOMPARE(f.messenger.shown.last(), list_messages::kNumberMissing);
        QCOMPARE(f.focused(), "Edit1");
        typeText(f.number(), "3");
        f.dialog->BitBtn3Click();
        QCOMPARE(f.messenger.shown.last(), "У Вас уже есть список под № 3!!!");
        QCOMPARE(f.focused(), "Edit1");
        choose(f.kind(), 5);
        f.messenger.shown.clear();
        f.number()->setFocus();
        f.dialog->BitBtn3Click();
        QCOMPARE(f.messenger.shown, QStringList{list_messages::kNotProcessed});
        QCOMPARE(f.focused(), "LEdit2");
        QCOMPARE(f.listCount(), 1);

        choose(f.direction(), 1);
        f.number()->selectAll();
        typeText(f.number(), "4");
        // The header is stored when the window opens, and its "Отмена" takes it away again.
        QVERIFY(whileModal<TForm3>([&] { f.dialog->BitBtn3Click(); },
                                   [&](TForm3& window) {
                                       QCOMPARE(f.listCount(), 2);
                                       QVERIFY(!f.button("BitBtn1")->isEnabled());
                                       QTest::mouseClick(window.findChild<QPushButton*>("BitBtn1"),
                                                         Qt::LeftButton);
                                   }));
        QVERIFY(!f.dialog->isVisible());
        QCOMPARE(f.dialog->result(), int(QDialog::Rejected));
        QCOMPARE(f.dialog->storedList(), -1);
        QVERIFY(!listExists(f.storage, 4));

        // Without addressee control the list cannot come from the client base.
        f.session.NoAdrControl = codes::kOn;
        f.openNew("5");
        choose(f.kind(), 2);
        choose(f.direction(), 1);
        QVERIFY(!f.dialog->clientListAllowed());
    }

    void editingLoadsTheHeaderAndLocksKindAndDirectionOfAListWithItems() {
        Fixture f;
        // The stored header is shown in full: number, date, kind, direction, the checked contract
        // box and CBox2. Because items exist, kind and direction are locked.
        qint64 row = insertList(f.storage, 3, 2, 2, 1, 2);
        f.openEdit(row, true);
        QCOMPARE(f.dialog->windowTitle(), "Редактирование списка");
        QVERIFY(!f.button("BitBtn3")->isVisible());
        QCOMPARE(f.number()->text(), "3");
        QCOMPARE(f.control<QDateEdit>("DEdit1")->date(), QDate(2026, 3, 2));
        QCOMPARE(f.kind()->currentText(), "Письмо заказное");
        QCOMPARE(f.direction()->currentText(), "СНГ");
        QVERIFY(!f.kind()->isEnabled());
        QVERIFY(!f.direction()->isEnabled());
        QVERIFY(f.box("CheckBox1")->isChecked() && f.box("CheckBox1")->isEnabled());
        QVERIFY(f.box("CBox2")->isChecked());
        QCOMPARE(f.focused(), "Edit1");
        // Cancelling an edit zeroes CurPo and CurNapr in the session but leaves the dialog's
        // fields filled.
        QTest::mouseClick(f.button("BitBtn2"), Qt::LeftButton);
        QCOMPARE(f.session.CurPo, 0);
        QCOMPARE(f.session.CurNapr, 0);
        // Cancelling an edit keeps the fields.
        QCOMPARE(f.number()->text(), "3");

        // The same list opened as having no items unlocks kind and direction.
        f.openEdit(row, false);
        QVERIFY(f.kind()->isEnabled());
        QVERIFY(f.direction()->isEnabled());
    }

    // A parcel list goes within the country: its edit shows that direction, not an empty one.
    void editingAParcelListShowsItsDirection() {
        Fixture f;
        const qint64 row = insertList(f.storage, 5, codes::kParcelKind, codes::kDomestic);
        // With or without items the direction shows its domestic entry, disabled as for a new
        // parcel list.
        for (bool hasItems : {true, false}) {
            f.openEdit(row, hasItems);
            QCOMPARE(f.direction()->currentData().toInt(), codes::kDomestic);
            QVERIFY(!f.direction()->currentText().isEmpty());
            QVERIFY(!f.direction()->isEnabled());
        }
    }
};

// QTEST_MAIN builds the QApplication and runs each private slot; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(ListHeaderDialogTest)
#include "list_header_dialog_test.moc"
