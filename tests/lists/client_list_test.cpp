/*
 * Exercises ClientList, which builds a list of items from the client base in the staging table
 * Dept.Temp. Starting a creation claims the file work/Temp.lock in the data folder, empties
 * Dept.Temp and stores the header in Dept.List. ZapSpis and moveAllDown stage chosen clients, and
 * KlientQuery offers only the unchosen ones. save copies the staged rows into Dept.Spo all or
 * nothing, and cancel drops both the staging rows and the list. The claim lasts as long as the
 * returned ClientList object lives.
 */
#include "core/codes.h"
#include "core/errors.h"
#include "core/file_lock.h"
#include "core/session.h"
#include "core/storage.h"
#include "lists/client_list.h"
#include "lists/client_list_data.h"
#include "lists/item_entry.h"
#include "lists/list_commands.h"
#include "lists/list_messages.h"
#include "support/test_data.h"

#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// gtest builds this fixture anew for each test, so every test opens storage on its own TestData
// folder and begins with the reference rows, no clients, no lists and no items.
struct ClientListTest : ::testing::Test {
    TestData data;
    Storage storage;
    Session session;

    ClientListTest() {
        storage.openAll(data.dataPath());
        prepareClientListData(storage);
        storage.exec("DELETE FROM Dept.Spo");
        storage.exec("DELETE FROM Dept.List");
    }
    static ListHeader header(int list = 7, int direction = 1, int npnoc = 0) {
        return {.List = list, .Date = QDate(2026, 3, 2), .Pr = 1, .N_po = direction, .Npnoc = npnoc};
    }
    // The returned object holds the claim on the data folder until it is destroyed, which is why
    // tests call reset before starting again.
    std::unique_ptr<ClientList> start(const ListHeader& h = header()) {
        return ClientList::start(storage, data.dataPath(), h);
    }
    // The file whose lock a creation takes; the kill test takes it from a child process to stand
    // for another program.
    QString lockPath() { return QDir(data.dataPath()).filePath("work/Temp.lock"); }
    // The clients a query offers, by surname.
    QStringList offered(const GridQuery& q) {
        QStringList names;
        // Column 2 of every KlientQuery holds the surname; a NULL surname reads as an empty
        // string.
        QSqlQuery rows = storage.exec(q.sql, q.params);
        while (rows.next())
            names << rows.value(2).toString();
        return names;
    }
    // The field list is pasted into the SQL, so callers may pass expressions such as "Summa IS
    // NULL"; ordering by rowid gives the order the rows were staged.
    QList<QVariantList> staged(const QString& fields) {
        QList<QVariantList> rows;
        QSqlQuery q = storage.exec("SELECT " + fields + " FROM Dept.Temp ORDER BY rowid");
        while (q.next()) {
            QVariantList row;
            for (int k = 0; k < q.record().count(); ++k)
                row << q.value(k);
            rows << row;
        }
        return rows;
    }
    int count(const char* table) {
        return storage.scalar(QString("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    }
};

TEST_F(ClientListTest, StartingClaimsTheStagingTableEmptiesItAndStoresTheHeader) {
    // A leftover row from an earlier list, which start must remove.
    storage.exec("INSERT INTO Dept.Temp (List, Nom, F_to) VALUES (3, 1, 'ОТ ПРОШЛОГО СПИСКА')");
    auto creation = start();
    EXPECT_EQ(count("Dept.Temp"), 0);
    EXPECT_EQ(readListHeader(storage, creation->listRow()), header());

    // A second creation on the same data folder is refused while the first lasts,
    // and stores nothing.
    try {
        // The claim is refused even within the same process, and the message names the holder's
        // process id.
        start(header(8));
        FAIL() << "a second creation was allowed";
    } catch (const UserError& e) {
        // Only the first 40 characters of the message are compared, built with an empty argument,
        // since the rest carries the holder's details.
        EXPECT_TRUE(e.message().startsWith(list_messages::stagingBusy("").left(40)))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QString("процесс %1").arg(getpid()))) << e.message().toStdString();
    }
    EXPECT_FALSE(listExists(storage, 8));

    // Destroying the first creation releases the claim, so the same number now starts.
    creation.reset();
    EXPECT_NO_THROW(start(header(8)));
    // A number already taken is refused before anything is changed.
    EXPECT_THROW(start(header(8)), UserError);
}

TEST_F(ClientListTest, AClaimOfAKilledProgramDoesNotBlock) {
    // The child takes the lock and dies by SIGKILL, so nothing of its own releases it. SIGTERM
    // marks a failed take and makes the assertion below fail; _exit is never reached.
    const pid_t child = fork();
    if (child == 0) {
        FileLock::Attempt attempt = FileLock::tryTake(lockPath());
        raise(attempt.lock ? SIGKILL : SIGTERM);
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child did not take the claim";
    // Start must succeed although the dead child never released its claim.
    EXPECT_NO_THROW(start());
}

TEST_F(ClientListTest, OffersTheUnchosenClientsOfTheListsDirectionInTheChosenOrder) {
    // Clients default to direction 1, so the one with direction 2 must stay out of list 1's offer.
    const qint64 b = addClient(storage, {.surname = "БЕЛОВ"});
    addClient(storage, {.surname = "АНДРЕЕВ"});
    addClient(storage, {.surname = "ВОЛКОВ", .direction = 2});
    const qint64 nameless = addClient(storage, {.surname = QString()});
    auto creation = start();
    // By account the clients come in insertion order, since none has an account; by surname the
    // client with a NULL surname sorts first.
    EXPECT_EQ(offered(KlientQuery(1, ClientOrder::ByAccount, false)), QStringList({"БЕЛОВ", "АНДРЕЕВ", ""}));
    EXPECT_EQ(offered(KlientQuery(1, ClientOrder::BySurname, false)), QStringList({"", "АНДРЕЕВ", "БЕЛОВ"}));
    EXPECT_EQ(offered(KlientQuery(2, ClientOrder::ByAccount, false)), QStringList({"ВОЛКОВ"}));

    // A chosen client leaves the offer, also one without a surname, and comes back
    // when taken back.
    EXPECT_EQ(creation->ZapSpis({nameless, b}, 1, {}), 3);
    EXPECT_EQ(offered(KlientQuery(1, ClientOrder::ByAccount, false)), QStringList({"АНДРЕЕВ"}));
    // Nom_PO returns the next number and also writes it into session.NextNom as text.
    EXPECT_EQ(creation->Nom_PO(session), 3);
    EXPECT_EQ(session.NextNom, "3");
    // moveBack takes staging rowids, not client numbers, so the client's row is looked up first.
    creation->moveBack({storage.scalar("SELECT rowid FROM Dept.Temp WHERE ID_kl = ?", {b}).toLongLong()});
    EXPECT_EQ(offered(KlientQuery(1, ClientOrder::ByAccount, false)), QStringList({"БЕЛОВ", "АНДРЕЕВ"}));
    EXPECT_TRUE(creation->anyOffered());
    // After everything is taken back nothing is staged and numbering restarts at 1.
    creation->moveAllBack();
    EXPECT_EQ(creation->stagedCount(), 0);
    EXPECT_EQ(creation->Nom_PO(session), 1);

    // The account column is shown on request only.
    EXPECT_EQ(KlientQuery(1, ClientOrder::ByAccount, true).captions.first(), "Л. счет");
    EXPECT_EQ(KlientQuery(1, ClientOrder::ByAccount, false).captions.first(), "ID_kl");
}

TEST_F(ClientListTest, EachItemTakesTheListTheParametersAndTheClient) {
    // Each case gives the client's direction, VIP flag and country group, and the expected Uved,
    // Vruch and N_tpo of the staged item.
    const struct {
        const char* what;
        int direction;
        int vip;
        int group;
        int uved, vruch, n_tpo;
    } cases[] = {
        {"at home", 1, 0, 3, 1, 0, 0},
        {"a VIP at home gets the VIP notice", 1, 1, 0, 5, 1, 0},
        {"abroad the item takes the country group", 3, 0, 2, 1, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts again without lists or clients, so list 7 can be started anew.
        storage.exec("DELETE FROM Dept.List");
        storage.exec("DELETE FROM Spo.KLIENT");
        // A first name longer than the item's 20 characters, to check it is cut.
        const qint64 client = addClient(storage, {.direction = c.direction,
                                                  .vip = c.vip,
                                                  .group = c.group,
                                                  .firstName = "КОНСТАНТИН-АЛЕКСАНДРОВИЧ"});
        auto creation = start(header(7, c.direction));
        ClientItemParameters p{.category = 2,
                               .notice = 1,
                               .weight = 45,
                               .declaredValue = 70,
                               .cashOnDelivery = 50,
                               .mark = 1,
                               .fragile = true,
                               .senderKind = 1};
        creation->ZapSpis({client}, 12, p);
        // The last three expressions check that Summa and Unn stay NULL and that Time is stored as
        // 8 characters of text.
        const QList<QVariantList> rows = staged("List, Nom, ID_kl, N_po, Pr, Tip, Data, Mkat, Otpr, Uved, "
                                                "F_to, I_to, Gor_to, K_to, To_str, Tip_N, "
                                                "Cena, Np, Mas, Pravit, Strana, N_tpo, Vruch, TEL_POL, "
                                                "EL_ADR, Summa IS NULL, Unn IS NULL, length(\"Time\")");
        ASSERT_EQ(rows.size(), 1);
        // The first name is cut to the item's 20 characters, the building to its 2.
        EXPECT_EQ(rows[0], (QVariantList{7,
                                         12,
                                         client,
                                         c.direction,
                                         1,
                                         2,
                                         "2026-03-02",
                                         1,
                                         2,
                                         c.uved,
                                         "ИВАНОВ",
                                         "КОНСТАНТИН-АЛЕКСАНДР",
                                         "МИНСК",
                                         "2",
                                         "БЕЛАРУСЬ",
                                         "г.",
                                         70.0,
                                         50.0,
                                         45.0,
                                         1,
                                         1,
                                         c.n_tpo,
                                         c.vruch,
                                         "375291234567",
                                         "a@b.by",
                                         1,
                                         1,
                                         8}));
    }
}

TEST_F(ClientListTest, TheDeclaredValueIsNeverBelowTheCashOnDelivery) {
    const struct {
        const char *value, *cod;
        bool withoutValue;
        const char* expected;
    } cases[] = {{"30", "50", false, "50"},
                 {"70", "50", false, "70"},
                 {"70", "50", true, "0"},
                 {"30", "", false, "30"},
                 {"", "12,5", false, "12,5"}};
    // The text result is the greater of the value and the cash on delivery, a blank side is
    // ignored, "without value" gives "0", and a comma decimal such as "12,5" is kept as typed.
    for (const auto& c : cases)
        EXPECT_EQ(declaredValueText(c.value, c.cod, c.withoutValue), c.expected) << c.value << " " << c.cod;
}

TEST_F(ClientListTest, AllClientsGoDownNumberedInTheChosenOrderOrNoneWhenStopped) {
    // Three clients of direction 1 inserted out of alphabetical order, plus one of direction 2
    // that must never be staged.
    for (const char* name : {"ВОЛКОВ", "АНДРЕЕВ", "БЕЛОВ"})
        addClient(storage, {.surname = name});
    addClient(storage, {.surname = "ГУСЕВ", .direction = 2});
    auto creation = start();

    std::vector<std::pair<int, int>> steps;
    // The progress callback returns false to stop. It is called once with (3, 3) and the call
    // returns nullopt with nothing staged, so stopping after all rows are prepared still leaves
    // none.
    EXPECT_EQ(creation->moveAllDown(ClientOrder::BySurname, 5, {},
                                    [&](int done, int total) {
                                        steps.emplace_back(done, total);
                                        return false;
                                    }),
              std::nullopt);
    EXPECT_EQ(steps, (std::vector<std::pair<int, int>>{{3, 3}}));
    EXPECT_EQ(creation->stagedCount(), 0);

    // Three clients numbered from 5 take 5, 6 and 7, so the next number returned is 8.
    EXPECT_EQ(creation->moveAllDown(ClientOrder::BySurname, 5, {}), 8);
    EXPECT_EQ(staged("Nom, F_to"), (QList<QVariantList>{{5, "АНДРЕЕВ"}, {6, "БЕЛОВ"}, {7, "ВОЛКОВ"}}));
    EXPECT_FALSE(creation->anyOffered());
}

TEST_F(ClientListTest, SavingCopiesTheStagedItemsAllOrNothingAndCancellingDropsTheList) {
    for (const char* name : {"АНДРЕЕВ", "БЕЛОВ"})
        addClient(storage, {.surname = name});
    auto creation = start();
    creation->moveAllDown(ClientOrder::ByAccount, 1, {.weight = 20});

    // A save stopped through its progress callback returns false and copies nothing.
    EXPECT_FALSE(creation->save([](int, int) { return false; }));
    EXPECT_EQ(count("Dept.Spo"), 0);

    // Renumbered by another window meanwhile: the items follow the list.
    storage.exec("UPDATE Dept.List SET List = 9");
    EXPECT_TRUE(creation->save());
    QSqlQuery q =
        storage.exec("SELECT List, Nom, F_to, Mas, Tip, Summa IS NULL FROM Dept.Spo ORDER BY I_nom");
    QList<QVariantList> items;
    while (q.next())
        items << QVariantList{q.value(0), q.value(1), q.value(2), q.value(3), q.value(4), q.value(5)};
    EXPECT_EQ(items, (QList<QVariantList>{{9, 1, "АНДРЕЕВ", 20.0, 2, 1}, {9, 2, "БЕЛОВ", 20.0, 2, 1}}));

    // A list deleted meanwhile takes no items.
    storage.exec("DELETE FROM Dept.Spo");
    storage.exec("DELETE FROM Dept.List");
    // With the list row gone, save throws and Dept.Spo stays empty.
    EXPECT_THROW(creation->save(), UserError);
    EXPECT_EQ(count("Dept.Spo"), 0);
    // Releasing the claim first, so that the next start is not refused.
    creation.reset();

    // Cancelling drops the staged items and the list.
    creation = start(header(10));
    creation->moveAllDown(ClientOrder::ByAccount, 1, {});
    // cancel must leave Dept.Temp empty and list 10 absent.
    creation->cancel();
    EXPECT_EQ(count("Dept.Temp"), 0);
    EXPECT_FALSE(listExists(storage, 10));
}

} // namespace
