/*
 * Tests Users directly against a Storage opened on all test databases, with the default
 * administrator hash given to each new Users. gtest builds a new fixture object for each test, so
 * every test starts from its own TestData. The tests cover exact-text login by account or rights
 * row, the raw database bytes holding names but not passwords, the duplicate-account check, the
 * rule that keeps the last administrator, the least rights offered for a new account, and access
 * rules that Storage enforces once set from a login.
 */
#include "core/errors.h"
#include "core/settings.h"
#include "core/storage.h"
#include "support/test_data.h"
#include "users/user_messages.h"
#include "users/users.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

struct UsersTest : ::testing::Test {
    TestData data;
    Storage storage;
    std::unique_ptr<Users> users;
    void SetUp() override {
        storage.openAll(data.dataPath());
        users = std::make_unique<Users>(storage, Settings::kDefaultAdminPasswordHash);
    }
    // Counts the account rows directly in the store, without going through Users.
    int accounts() { return storage.scalar("SELECT count(*) FROM main.User_soft").toInt(); }
};

TEST_F(UsersTest, LoginByAccountOrRightsRowComparesTheTextsExactly) {
    struct Case {
        QString name, password;
        bool ok;
        int rights;
        bool administrator;
    };
    // Login matches the stored texts exactly. Case, trailing blanks and quote text all fail, and
    // the account count stays 2.
    const Case cases[] = {
        {"admin", "admin", true, 1, true},
        {"operator", "operator", true, 2, false},
        {"Администратор", "q853507t", true, 1, true}, // straight into a rights row
        {"Оператор", "oper2026", true, 2, false},
        {"admin ", "admin", false, 0, false}, // the login compares untrimmed text
        {"Admin", "admin", false, 0, false},
        {"admin", "operator", false, 0, false},
        {"admin", "' OR '1'='1", false, 0, false},
        {"' OR '1'='1", "' OR '1'='1", false, 0, false},
    };
    for (const Case& c : cases) {
        std::optional<LoginResult> who = users->login(c.name, c.password);
        // ASSERT stops at the first wrong outcome and reports the name and password it used.
        ASSERT_EQ(who.has_value(), c.ok) << c.name.toStdString() << " / " << c.password.toStdString();
        if (who) {
            EXPECT_EQ(who->rights, c.rights) << c.name.toStdString();
            EXPECT_EQ(who->administrator, c.administrator) << c.name.toStdString();
        }
    }
    EXPECT_EQ(accounts(), 2);
}

TEST_F(UsersTest, NoPasswordIsStoredInTheClear) {
    // nullopt adds a new account. The padded name and password are stored trimmed, so the unpadded
    // pair logs in.
    users->UserAdd(std::nullopt, "  кассир ", " Секрет42 ", 2);
    ASSERT_TRUE(users->login("кассир", "Секрет42")) << "the card stores name and password trimmed";
    // A TRUNCATE checkpoint moves the WAL into the main file and empties it. Both files are still
    // read raw, so no copy is missed.
    storage.exec("PRAGMA main.wal_checkpoint(TRUNCATE)");
    QByteArray raw;
    for (const char* suffix : {"", "-wal"}) {
        QFile f(data.dataPath() + "/main/User.sqlite" + suffix);
        if (f.open(QIODevice::ReadOnly))
            raw += f.readAll();
    }
    ASSERT_TRUE(raw.contains(QString("кассир").toUtf8())) << "the file holds the user names";
    for (const QString secret : {"Секрет42", "q853507t", "oper2026"})
        EXPECT_FALSE(raw.contains(secret.toUtf8())) << secret.toStdString();
}

TEST_F(UsersTest, ADuplicateAccountIsRefusedAndAnotherPasswordAccepted) {
    RightsRow admin{1, "Администратор"};
    // CheckUser returns the refusal text, or an empty string when the entry may be stored. It
    // refuses only when name, password and rights row all match an existing account.
    QString message = users->CheckUser(admin, "admin", "admin");
    EXPECT_EQ(message, user_messages::accountExists("admin", "Администратор"));
    EXPECT_EQ(users->CheckUser(admin, "admin", "другой"), "");
    EXPECT_EQ(users->CheckUser(RightsRow{2, "Оператор"}, "admin", "admin"), "");
}

TEST_F(UsersTest, TheLastAdministratorStays) {
    QList<Account> list = users->User_Open();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].name, "admin");
    EXPECT_EQ(list[0].rightsName, "Администратор");
    // deleteAccount returns false for the only administrator and leaves the table as it was. Once
    // a second account with rights 1 exists, both original accounts can go, leaving one.
    EXPECT_FALSE(users->deleteAccount(list[0]));
    EXPECT_EQ(accounts(), 2);
    users->UserAdd(std::nullopt, "root", "secret", 1);
    EXPECT_TRUE(users->deleteAccount(list[0]));
    EXPECT_TRUE(users->deleteAccount(list[1]));
    EXPECT_EQ(accounts(), 1);
}

TEST_F(UsersTest, ANewAccountIsProposedTheLeastRights) {
    // Of the installation's rows, the operator's: never the administrator's.
    const int least = users->leastRights();
    EXPECT_NE(least, 1);
    const QList<RightsRow> rows = users->rightsRows();
    // The least rights code must be one of the rows that rightsRows returns.
    const auto row =
        std::find_if(rows.begin(), rows.end(), [least](const RightsRow& r) { return r.code == least; });
    ASSERT_NE(row, rows.end());
    EXPECT_EQ(row->name, "Оператор");
}

TEST_F(UsersTest, TheStoreEnforcesTheRightsOfTheLogin) {
    std::optional<LoginResult> op = users->login("operator", "operator");
    ASSERT_TRUE(op);
    // The rule built from the operator's login makes Storage throw UserError naming the table for
    // each statement it refuses.
    storage.setAccessRule(users->accessFor(*op));
    EXPECT_NO_THROW(storage.exec("INSERT INTO Dept.List (List, UNN) VALUES (1, '1')"));
    EXPECT_NO_THROW(storage.exec("SELECT count(*) FROM Tarify.Vpo"));
    struct Refused {
        const char* sql;
        const char* table;
    };
    for (Refused r : {Refused{"UPDATE Tarify.Vpo SET P_vpon = 0", "Tarify.Vpo"},
                      Refused{"SELECT count(*) FROM main.User_soft", "User.User_soft"},
                      Refused{"DELETE FROM Spo.FIRM_N", "Spo.FIRM_N"}}) {
        try {
            storage.exec(r.sql);
            ADD_FAILURE() << "allowed " << r.sql;
        } catch (const UserError& e) {
            EXPECT_EQ(e.message(),
                      QString("Недостаточно прав: работа с таблицей %1 не разрешена.").arg(r.table))
                << r.sql;
        }
    }
    // The refused DELETE left the one firm row in place.
    EXPECT_EQ(storage.scalar("SELECT count(*) FROM Spo.FIRM_N").toInt(), 1);

    // The operator's rule, under which User_soft cannot be read, is cleared before logging in as
    // admin. The admin's rule then allows the update and the read.
    storage.setAccessRule({});
    std::optional<LoginResult> admin = users->login("admin", "admin");
    storage.setAccessRule(users->accessFor(*admin));
    EXPECT_NO_THROW(storage.exec("UPDATE Tarify.Vpo SET P_vpon = P_vpon"));
    EXPECT_NO_THROW(storage.exec("SELECT count(*) FROM main.User_soft"));
}

} // namespace
