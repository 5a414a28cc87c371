/*
 * Drives the main window through its named actions, as a user would, and works the modal cards
 * with whileModal. ScriptedMessenger records each message and answers each question in turn, so an
 * unexpected question throws instead of blocking. The tests then check both the store and the
 * Session the window holds.
 */
#include "reference/reference_messages.h"
#include "support/main_window_fixture.h"
#include "support/modal.h"
#include "support/typing.h"
#include "users/user_messages.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

// DBGrid1 is the grid the list actions fill. count reads row counts straight from the store,
// independent of the grid.
struct Fixture : MainWindowFixture {
    using MainWindowFixture::MainWindowFixture;
    QTableView* grid() { return window->findChild<QTableView*>("DBGrid1"); }
    int count(const char* table) {
        return storage.scalar(QString("SELECT count(*) FROM %1").arg(table)).toInt();
    }
    Session& session() { return window->session(); }
};

// findChild returns null when no child has that name.
template <typename T> T* child(QDialog* dialog, const char* name) {
    return dialog->findChild<T*>(name);
}

// A real mouse click goes through the button's normal clicked path, not a direct slot call.
void click(QDialog* dialog, const char* button) {
    QTest::mouseClick(child<QPushButton>(dialog, button), Qt::LeftButton);
}

// Replaces a field's text as a person does: select all, type anew.
void retype(QDialog* dialog, const char* field, const QString& text) {
    // Focusing first makes the keys reach this field, and Delete on the selection empties it
    // before the new text is typed.
    QLineEdit* edit = child<QLineEdit>(dialog, field);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    typeText(edit, text);
}

} // namespace

class ReferenceCommandsTest : public QObject {
    Q_OBJECT
private slots:
    // Only clients with ID_kl up to 2 are kept, so two remain. With a single organisation, N15
    // reports kLastOrganisation without asking, since a question would throw with no scripted
    // answers. With two, a "no" keeps both and a "yes" removes the current first row, leaving
    // ВТОРАЯ.
    void deletingAsksFirstAndKeepsWhatMustStay() {
        Fixture f([](Storage& s) { s.exec("DELETE FROM Spo.KLIENT WHERE ID_kl > 2"); });
        f.trigger("N18");
        f.trigger("N15");
        QCOMPARE(f.messenger.shown, QStringList{reference_messages::kLastOrganisation});
        QCOMPARE(f.count("Spo.FIRM_N"), 1);

        f.storage.exec("INSERT INTO Spo.FIRM_N (UNN, Firm_N) VALUES ('111111111', 'ВТОРАЯ')");
        f.trigger("N18");
        f.messenger.shown.clear();
        f.messenger.answers = {false};
        f.trigger("N15");
        QCOMPARE(f.messenger.shown, QStringList{reference_messages::kDeleteQuestion});
        QCOMPARE(f.count("Spo.FIRM_N"), 2);
        f.messenger.answers = {true};
        f.trigger("N15");
        QCOMPARE(f.count("Spo.FIRM_N"), 1);
        QCOMPARE(f.storage.scalar("SELECT Firm_N FROM Spo.FIRM_N").toString(), "ВТОРАЯ");

        f.trigger("N11");
        f.messenger.shown.clear();
        // The answers are used one per question: the first refusal keeps both clients, and the
        // next two deletions empty the table after three questions.
        f.messenger.answers = {false, true, true};
        f.trigger("N15");
        QCOMPARE(f.count("Spo.KLIENT"), 2);
        f.trigger("N15");
        f.trigger("N15");
        QCOMPARE(f.count("Spo.KLIENT"), 0);
        QCOMPARE(f.messenger.shown, QStringList(3, reference_messages::kDeleteQuestion));
        f.messenger.shown.clear();
        // With the table empty, N15 shows a message and asks no question.
        f.trigger("N15");
        QCOMPARE(f.messenger.shown, QStringList{"У Вас НЕЧЕГО РЕДАКТИРОВАТЬ!!!"});

        // Users go without a question; the last administrator stays.
        f.trigger("N6");
        QCOMPARE(f.grid()->currentIndex().data().toString(), "admin");
        f.messenger.shown.clear();
        // No answers are scripted, so any question here would throw. The only result is
        // kLastAdministrator.
        f.trigger("N15");
        QCOMPARE(f.messenger.shown, QStringList{user_messages::kLastAdministrator});
    }

    // Cancelling a new-client card with BitBtn3 stores nothing and leaves NextL_sh empty.
    // Reopening shows an empty surname. OK with BitBtn2 adds a row to both the store and the grid
    // and sets NextL_sh to 1. Editing afterwards leaves that number unchanged.
    void aClientAddedWithOkRaisesTheNextAccountNumber() {
        Fixture f;
        const int before = f.count("Spo.KLIENT");
        f.trigger("N11");
        whileModal(
            [&](QDialog* card) {
                QCOMPARE(card->windowTitle(), "Ввод нового клиента!");
                QVERIFY(child<QPushButton>(card, "BitBtn1")->isEnabled());
                retype(card, "Edit1", "ГОРДЕЕВ");
                click(card, "BitBtn3");
            },
            [&] { f.trigger("N13"); });
        QCOMPARE(f.count("Spo.KLIENT"), before);
        QCOMPARE(f.session().NextL_sh.text, "");

        whileModal(
            [&](QDialog* card) {
                QCOMPARE(child<QLineEdit>(card, "Edit1")->text(), "");
                retype(card, "Edit1", "ГОРДЕЕВ");
                click(card, "BitBtn2");
            },
            [&] { f.trigger("N13"); });
        QCOMPARE(f.count("Spo.KLIENT"), before + 1);
        QCOMPARE(f.grid()->model()->rowCount(), before + 1);
        QCOMPARE(f.session().NextL_sh.number, 1);
        QCOMPARE(f.session().NextL_sh.text, "1");

        // The edit opens on the client under the cursor.
        const QString current = f.grid()->currentIndex().siblingAtColumn(1).data().toString();
        whileModal(
            [&](QDialog* card) {
                QCOMPARE(card->windowTitle(), "Редактирование клиента");
                QCOMPARE(child<QLineEdit>(card, "Edit1")->text(), current);
                retype(card, "Edit12", "НОВАЯ");
                click(card, "BitBtn2");
            },
            [&] { f.trigger("N14"); });
        QCOMPARE(f.storage.scalar("SELECT Ul_to FROM Spo.KLIENT WHERE F_to = ?", {current}).toString(),
                 "НОВАЯ");
        QCOMPARE(f.session().NextL_sh.number, 1);
    }

    // The account is made 27 characters first, so once the УНН is fixed the account check fails
    // next. Each refusal must move focus to the refused field. A 28-character account then lets OK
    // store both values.
    void theOrganisationCardChecksBeforeStoring() {
        Fixture f;
        f.trigger("N18");
        whileModal(
            [&](QDialog* card) {
                QCOMPARE(card->windowTitle(), "Редактирование организации");
                QVERIFY(child<QLineEdit>(card, "unn")->hasFocus());
                struct Step {
                    const char* field;
                    QString text;
                    QString message;
                    const char* focus;
                };
                const Step steps[] = {
                    {"unn", "12345678", reference_messages::kUnnWrong, "unn"},
                    {"unn", "123456789", reference_messages::kAccountWrong, "account"},
                };
                retype(card, "account", QString(27, '1'));
                for (const Step& s : steps) {
                    f.messenger.shown.clear();
                    retype(card, s.field, s.text);
                    click(card, "BitBtn1");
                    QCOMPARE(f.messenger.shown, QStringList{s.message});
                    QCOMPARE(QApplication::focusWidget()->objectName(), QString(s.focus));
                }
                retype(card, "account", QString(28, '2'));
                click(card, "BitBtn1");
            },
            [&] { f.trigger("N14"); });
        QCOMPARE(f.storage.scalar("SELECT UNN || ' ' || A_count FROM Spo.FIRM_N").toString(),
                 "123456789 " + QString(28, '2'));

        // A name left empty is refused on OK; a phone left empty on leaving it.
        f.messenger.shown.clear();
        // The name is refused when OK is pressed. The phone is refused when Return leaves the
        // field, and qWait lets that handling run. whileModal then rejects the card, so the stored
        // phone keeps its value.
        whileModal(
            [&](QDialog* card) {
                retype(card, "name", " ");
                click(card, "BitBtn1");
                QCOMPARE(f.messenger.shown, QStringList{reference_messages::kNameMissing});
                QVERIFY(child<QLineEdit>(card, "name")->hasFocus());
                f.messenger.shown.clear();
                retype(card, "DBEdit1", "");
                QTest::keyClick(child<QLineEdit>(card, "DBEdit1"), Qt::Key_Return);
                QTest::qWait(10);
                QCOMPARE(f.messenger.shown, QStringList{reference_messages::kPhoneRefusal});
                QVERIFY(child<QLineEdit>(card, "DBEdit1")->hasFocus());
            },
            [&] { f.trigger("N14"); });
        QCOMPARE(f.storage.scalar("SELECT TEL_OTPR FROM Spo.FIRM_N").toString(), "375170000001");
    }

    // IdleProc updates action visibility. Ticking DBCBox2 changes the Session at once, even if the
    // card is cancelled, while the record keeps Prn_name 0. The next IdleProc hides N11. Reopening
    // shows the record's value, not the Session's, and OK stores both switches.
    void theAddresseeControlSwitchesAtOnceAndHidesTheClients() {
        Fixture f;
        f.window->IdleProc();
        QVERIFY(f.window->findChild<QAction*>("N11")->isVisible());
        f.trigger("N18");
        whileModal(
            [&](QDialog* card) {
                QVERIFY(!child<QCheckBox>(card, "autoAccounts")->isVisible());
                QTest::mouseClick(child<QCheckBox>(card, "DBCBox2"), Qt::LeftButton);
                QCOMPARE(f.session().NoAdrControl, 1);
                click(card, "cancel");
            },
            [&] { f.trigger("N14"); });
        // Cancel keeps the switch for the run; the record keeps its own.
        QCOMPARE(f.session().NoAdrControl, 1);
        QCOMPARE(f.storage.scalar("SELECT Prn_name FROM Spo.FIRM_N").toInt(), 0);
        f.window->IdleProc();
        QVERIFY(!f.window->findChild<QAction*>("N11")->isVisible());

        whileModal(
            [&](QDialog* card) {
                QVERIFY(child<QCheckBox>(card, "DBCBox2")->isChecked() == false);
                QTest::mouseClick(child<QCheckBox>(card, "DBCBox2"), Qt::LeftButton);
                QTest::mouseClick(child<QCheckBox>(card, "vipContract"), Qt::LeftButton);
                click(card, "BitBtn1");
            },
            [&] { f.trigger("N14"); });
        // Concatenation gives "11" only when Prn_name and S_Dogovor are both 1.
        QCOMPARE(f.storage.scalar("SELECT Prn_name || S_Dogovor FROM Spo.FIRM_N").toString(), "11");
        QCOMPARE(f.session().NoAdrControl, 1);
        QVERIFY(f.session().vipContract);
    }

    // L_sh is set before the window starts. The Session then has AutoL_sh on but no number until
    // OK on the organisation card computes it.
    void automaticAccountsComputeTheNextNumberOnOk() {
        Fixture f([](Storage& s) { s.exec("UPDATE Spo.FIRM_N SET L_sh = 1"); });
        QCOMPARE(f.session().AutoL_sh, 1);
        QCOMPARE(f.session().NextL_sh.text, "");
        f.trigger("N18");
        whileModal(
            [&](QDialog* card) {
                QVERIFY(child<QCheckBox>(card, "autoAccounts")->isVisible());
                QVERIFY(child<QCheckBox>(card, "autoAccounts")->isChecked());
                click(card, "BitBtn1");
            },
            [&] { f.trigger("N14"); });
        QCOMPARE(f.session().NextL_sh.text, "14");
    }

    // With no organisations, the grid needs focus and an IdleProc before N13 becomes visible.
    void anOrganisationIsAddedToAnEmptyTable() {
        Fixture f([](Storage& s) { s.exec("DELETE FROM Spo.FIRM_N"); });
        f.trigger("N18");
        f.grid()->setFocus();
        f.window->IdleProc();
        QVERIFY(f.window->findChild<QAction*>("N13")->isVisible());
        whileModal(
            [&](QDialog* card) {
                QCOMPARE(card->windowTitle(), "Ввод новой организации");
                retype(card, "unn", "123456789");
                retype(card, "name", "ОАО ПРИМЕР");
                retype(card, "postcode", "220001");
                retype(card, "account", QString(28, '3'));
                click(card, "BitBtn1");
            },
            [&] { f.trigger("N13"); });
        QCOMPARE(f.count("Spo.FIRM_N"), 1);
        QCOMPARE(f.grid()->model()->rowCount(), 1);
    }
};

// The Q_OBJECT class is defined in this .cpp, so the generated .moc file must be included after
// it.
QTEST_MAIN(ReferenceCommandsTest)
#include "reference_view_test.moc"
