/*
 * Drives the login dialog TForm11 through real widget events, against a Storage opened on test
 * data and a ScriptedMessenger whose recorded messages and queued answers the tests read and set.
 * Each test builds a fresh Fixture, which opens the user database and shows the dialog. Its
 * attempt() types a name and password and presses BitBtn1. The tests then check the failure count,
 * the end of the dialog through QDialog::finished, the main window TForm1 and its menu actions,
 * and the user card that those actions open. whileModal runs a check against the modal card that
 * its second callback opens.
 */
#include "app/keyboard.h"
#include "core/settings.h"
#include "core/storage.h"
#include "support/modal.h"
#include "support/scripted_messenger.h"
#include "support/test_data.h"
#include "support/typing.h"
#include "users/login_window.h"
#include "users/user_messages.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// Members are built in declaration order and destroyed in reverse, so storage, messenger and
// keyboard exist before login is built and outlive it.
struct Fixture {
    TestData data;
    Storage storage;
    ScriptedMessenger messenger;
    KeyboardLayouts keyboard;
    std::unique_ptr<TForm11> login;

    Fixture() {
        // Only the user alias is opened, at the main data folder, before the dialog is built on
        // this storage.
        storage.DataBasaOpen(schema::Alias::User, data.dataPath() + "/main");
        login = std::make_unique<TForm11>(storage, messenger, keyboard,
                                          StartupOptions{data.dataPath(), data.settingsPath(), 0});
        login->show();
    }
    QLineEdit* name() { return login->findChild<QLineEdit*>("Edit2"); }
    QLineEdit* password() { return login->findChild<QLineEdit*>("Edit1"); }
    // Both fields are cleared first because a refused attempt may leave its text in place, and
    // typing would otherwise append to it.
    void attempt(const QString& n, const QString& p) {
        name()->clear();
        password()->clear();
        typeText(name(), n);
        typeText(password(), p);
        QTest::mouseClick(login->findChild<QPushButton*>("BitBtn1"), Qt::LeftButton);
    }
};

} // namespace

class LoginWindowTest : public QObject {
    Q_OBJECT
private slots:
    // The first failure empties both fields. The second failure keeps its text and does not end
    // the dialog. The third press ends it whatever the credentials, with no main window.
    void twoFailuresThenAnyThirdPressEndsTheProgram() {
        Fixture f;
        // The spy counts emissions of finished, so the count shows whether and when the dialog
        // ended.
        QSignalSpy ended(f.login.get(), &QDialog::finished);
        f.attempt("admin", "wrong");
        QCOMPARE(f.name()->text(), "");
        QCOMPARE(f.password()->text(), "");
        QCOMPARE(f.login->failedAttempts(), 1);
        f.attempt("   ", "admin"); // an empty entry counts and keeps its text
        QCOMPARE(f.login->failedAttempts(), 2);
        QCOMPARE(f.password()->text(), "admin");
        QCOMPARE(ended.count(), 0);
        f.attempt("admin", "admin"); // right, but the third press ends the program unchecked
        QCOMPARE(ended.count(), 1);
        QVERIFY(!f.login->mainWindow());
    }

    // Neither a trailing blank nor quote text logs in. Both attempts count as failures, and the
    // table still holds its two accounts.
    void aTrailingBlankOrAQuoteDoesNotLogIn() {
        Fixture f;
        f.attempt("admin ", "admin");
        f.attempt("' OR '1'='1", "' OR '1'='1");
        QVERIFY(!f.login->mainWindow());
        QCOMPARE(f.login->failedAttempts(), 2);
        QCOMPARE(f.storage.scalar("SELECT count(*) FROM main.User_soft").toInt(), 2);
    }

    void anAdministratorGetsTheAdministrationMenu() {
        Fixture f;
        f.attempt("Администратор", "q853507t"); // straight into the rights row
        QVERIFY(f.login->mainWindow());
        QVERIFY(!f.login->isVisible());
        QVERIFY(f.login->mainWindow()->isVisible());
        // N4 is the administration action. It is visible only for an administrator's login.
        QVERIFY(f.login->mainWindow()->findChild<QAction*>("N4")->isVisible());
    }

    void anOperatorGetsNoAdministrationMenuAndNoUserList() {
        Fixture f;
        f.attempt("operator", "operator");
        TForm1* main = f.login->mainWindow();
        QVERIFY(main);
        QVERIFY(!main->findChild<QAction*>("N4")->isVisible());
        // Opening the user list is refused by the store under the operator's rights, and the
        // messenger records that refusal as its first message.
        main->N6Click();
        QCOMPARE(f.messenger.shown.value(0),
                 "Недостаточно прав: работа с таблицей User.User_soft не разрешена.");
    }

    void cancelEndsTheProgram() {
        Fixture f;
        QSignalSpy ended(f.login.get(), &QDialog::finished);
        // Escape in the name field closes the dialog, so finished fires once.
        QTest::keyClick(f.name(), Qt::Key_Escape);
        QCOMPARE(ended.count(), 1);
    }

    void endingTheMainWindowClosesTheLoginWindow() {
        Fixture f;
        QSignalSpy ended(f.login.get(), &QDialog::finished);
        f.attempt("admin", "admin");
        // One true answer is queued for the question the messenger may be asked during N5Click.
        // After the main window ends, the login dialog finishes too.
        f.messenger.answers = {true};
        f.login->mainWindow()->N5Click();
        QCOMPARE(ended.count(), 1);
    }

    // The list starts with two accounts and shows the password column masked. Each refused entry
    // must give exactly its expected message and move focus to the named edit. An existing name
    // with another password is then accepted, giving three rows.
    void theUserCardChecksBeforeItStores() {
        Fixture f;
        f.attempt("admin", "admin");
        TForm1* main = f.login->mainWindow();
        main->N6Click();
        auto* grid = main->findChild<QTableView*>("DBGrid1");
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(grid->model()->index(0, 2).data().toString(), "********");

        struct Entry {
            QString name, password, confirmation;
            int rights;
            QString expected; // the message, or empty when the card closes
            const char* focus;
        };
        // findData picks the rights entry by its item data, not by its shown text. The card is
        // submitted with BitBtn1.
        auto fill = [](QWidget* card, const Entry& e) {
            for (auto [box, text] :
                 {std::pair{"Edit1", e.name}, {"Edit2", e.password}, {"Edit3", e.confirmation}}) {
                auto* edit = card->findChild<QLineEdit*>(box);
                edit->clear();
                typeText(edit, text);
            }
            auto* rights = card->findChild<QComboBox*>("RDBLCombo1");
            rights->setCurrentIndex(rights->findData(e.rights));
            QTest::mouseClick(card->findChild<QPushButton*>("BitBtn1"), Qt::LeftButton);
        };
        // A password of one blank counts as missing, so the card trims before checking. The last
        // entry repeats an existing account's name, password and rights.
        const Entry refused[] = {
            {"", "x", "x", 1, user_messages::kNameMissing, "Edit1"},
            {"кассир", " ", "x", 1, user_messages::kPasswordMissing, "Edit2"},
            {"кассир", "x", "", 1, user_messages::kConfirmationMissing, "Edit3"},
            {"кассир", "x", "y", 1, user_messages::kConfirmationDiffers, "Edit3"},
            {"admin", "admin", "admin", 1, user_messages::accountExists("admin", "Администратор"), "Edit1"},
        };
        // The second callback triggers N13, which opens the card. The first callback runs while
        // that card is modal.
        whileModal(
            [&](QDialog* card) {
                for (const Entry& e : refused) {
                    f.messenger.shown.clear();
                    fill(card, e);
                    QCOMPARE(f.messenger.shown, QStringList{e.expected});
                    QCOMPARE(QApplication::focusWidget()->objectName(), QString(e.focus));
                }
                fill(card, {"admin", "другой", "другой", 1, {}, nullptr}); // same name, other password
            },
            [&] { main->findChild<QAction*>("N13")->trigger(); });
        QCOMPARE(grid->model()->rowCount(), 3);

        // Editing without a change finds the account itself and is refused.
        grid->setCurrentIndex(grid->model()->index(2, 1));
        // Row 2, column 1 is the operator's name, so N14 edits that account.
        QCOMPARE(grid->model()->index(2, 1).data().toString(), "operator");
        whileModal(
            [&](QDialog* card) {
                // The card opens filled from the chosen row, with rights code 2 selected.
                QCOMPARE(card->findChild<QLineEdit*>("Edit1")->text(), "operator");
                QCOMPARE(card->findChild<QComboBox*>("RDBLCombo1")->currentData().toInt(), 2);
                f.messenger.shown.clear();
                fill(card, {"operator", "operator", "operator", 2, {}, nullptr});
                QCOMPARE(f.messenger.shown.size(), 1);
                QVERIFY(f.messenger.shown[0].endsWith("Уже существует!!!"));
                fill(card, {"operator", "новый", "новый", 2, {}, nullptr});
            },
            [&] { main->findChild<QAction*>("N14")->trigger(); });
        // A new Users on the same storage reads what the card stored, and the new password logs
        // in.
        QVERIFY(Users(f.storage, Settings::kDefaultAdminPasswordHash).login("operator", "новый"));

        // Users are deleted without a question; the last administrator stays.
        f.messenger.shown.clear();
        // Row 0 is deleted with no question asked. Deleting the new row 0 would remove the last
        // administrator, so it is refused with kLastAdministrator and the row count stays 2.
        grid->setCurrentIndex(grid->model()->index(0, 1));
        main->findChild<QAction*>("N15")->trigger();
        QCOMPARE(grid->model()->rowCount(), 2);
        grid->setCurrentIndex(grid->model()->index(0, 1));
        main->findChild<QAction*>("N15")->trigger();
        QCOMPARE(f.messenger.shown, QStringList{user_messages::kLastAdministrator});
        QCOMPARE(grid->model()->rowCount(), 2);
    }
};

QTEST_MAIN(LoginWindowTest)
#include "login_window_test.moc"
