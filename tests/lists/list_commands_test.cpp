/*
 * Tests the list commands against a fresh copy of the store: number allocation (Nom_spis, Nom_PO,
 * both leaving their answer in session.NextNom), creating, renumbering and deleting lists, list
 * totals from SumList, tariff choice and the item records the entry windows use. Each test reads
 * the store back through the fixture's helpers. items() and lists() flatten the tables into short
 * strings, so a whole table state is checked in one comparison. errorOf turns a refused command
 * into its message text. A last test, outside the namespace, holds ItemRecord's field names to the
 * schema of the items table.
 */
#include "core/errors.h"
#include "core/number_text.h"
#include "core/schema.h"
#include "core/session.h"
#include "core/storage.h"
#include "lists/item_record.h"
#include "lists/list_commands.h"
#include "lists/list_messages.h"
#include "lists/lists_test_data.h"
#include "support/test_data.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <random>

namespace {

// Each test gets its own TestData copy, opened and seeded by prepareListsData in SetUp, so nothing
// carries over between tests.
struct ListCommandsTest : ::testing::Test {
    TestData data;
    Storage storage;
    Session session;
    void SetUp() override {
        storage.openAll(data.dataPath());
        prepareListsData(storage);
    }

    // The items of the table as "list/number", in row order.
    std::string items() {
        // Pairs are ordered by I_nom, the insertion order, so a renumbered item keeps its place:
        // "5/1 8/1 5/2" rather than sorted by list.
        QStringList out;
        QSqlQuery q = storage.exec("SELECT List, Nom FROM Dept.Spo ORDER BY I_nom");
        while (q.next())
            out << q.value(0).toString() + '/' + q.value(1).toString();
        return out.join(' ').toStdString();
    }
    // The lists as "number:amount", in number order.
    std::string lists() {
        QStringList out;
        // The amount comes out as QVariant text, so whole values print bare and fractions keep
        // their point, as in "1:2.5 2:4".
        QSqlQuery q = storage.exec("SELECT List, Amount FROM Dept.List ORDER BY List");
        while (q.next())
            out << q.value(0).toString() + ':' + q.value(1).toString();
        return out.join(' ').toStdString();
    }
    // Empty means f returned normally; only UserError is caught, so any other exception still
    // fails the test.
    std::string errorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const UserError& e) {
            return e.message().toStdString();
        }
        return {};
    }
};

TEST_F(ListCommandsTest, ListNumbersFollowTheLargestAndAreNotReusedBelowIt) {
    // The next list number is the largest plus one. Lists 1,2,3 give 4, removing 2 leaves the
    // largest at 3 so 4 stays, and once only 1 remains the answer is 2.
    Nom_spis(storage, session);
    EXPECT_EQ(session.NextNom, "1");
    qint64 first = insertList(storage, 1);
    qint64 second = insertList(storage, 2);
    qint64 third = insertList(storage, 3);
    Nom_spis(storage, session);
    EXPECT_EQ(session.NextNom, "4");
    deleteList(storage, second);
    Nom_spis(storage, session);
    EXPECT_EQ(session.NextNom, "4") << "a number below the largest is not given out again";
    deleteList(storage, third);
    Nom_spis(storage, session);
    EXPECT_EQ(session.NextNom, "2") << "deleting the largest frees its number";
    deleteList(storage, first);
    Nom_spis(storage, session);
    EXPECT_EQ(session.NextNom, "1");
}

TEST_F(ListCommandsTest, ItemNumbersArePerList) {
    insertList(storage, 1);
    insertList(storage, 2);
    // Counted within one list only: list 1 holds 1,5,6 and gives 7, then 6 once item 6 is gone;
    // list 2's 40 gives 41 without touching list 1.
    Nom_PO(storage, session, 1);
    EXPECT_EQ(session.NextNom, "1");
    insertItem(storage, 1, 1);
    insertItem(storage, 1, 5);
    qint64 last = insertItem(storage, 1, 6);
    insertItem(storage, 2, 40);
    Nom_PO(storage, session, 1);
    EXPECT_EQ(session.NextNom, "7");
    deleteItem(storage, last);
    Nom_PO(storage, session, 1);
    EXPECT_EQ(session.NextNom, "6");
    Nom_PO(storage, session, 2);
    EXPECT_EQ(session.NextNom, "41");

    // With ItemTable::Temp the count reads the Temp table, where list 1 holds only 3, hence 4
    // whatever Spo holds.
    storage.exec("INSERT INTO Dept.Temp (List, Nom) VALUES (1, 3), (2, 9)");
    Nom_PO(storage, session, 1, ItemTable::Temp);
    EXPECT_EQ(session.NextNom, "4");
}

TEST_F(ListCommandsTest, ANewListIsStoredUnderTheOrganisationAndADuplicateIsRefused) {
    ListHeader header{12, QDate(2026, 4, 30), 4, 1, 2, 1, 1};
    qint64 row = createList(storage, header);
    EXPECT_EQ(readListHeader(storage, row), header);
    // The store adds the organisation's kUnn, keeps the date as ISO text and starts the amount at
    // zero.
    QSqlQuery q = storage.exec("SELECT UNN, Date, Amount FROM Dept.List WHERE rowid = ?", {row});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), kUnn);
    EXPECT_EQ(q.value(1).toString(), "2026-04-30");
    EXPECT_EQ(q.value(2).toDouble(), 0);

    // Changing another header value does not free the number; the refusal leaves the single list
    // unchanged.
    header.Pr = 2;
    EXPECT_EQ(errorOf([&] { createList(storage, header); }), list_messages::numberTaken("12").toStdString());
    EXPECT_EQ(lists(), "12:0");
}

// Items belong to a list by number alone: after the organisation's taxpayer number changes, a list number
// stays taken, for a new list and for a renumbered one.
TEST_F(ListCommandsTest, AListNumberStaysTakenWhenTheOrganisationsNumberChanges) {
    createList(storage, {7, QDate(2026, 4, 30), 2, 1, 0, 0, 0});
    const qint64 other = createList(storage, {8, QDate(2026, 4, 30), 2, 1, 0, 0, 0});
    insertItem(storage, 7, 1, 1.5);
    // Only the organisation's taxpayer number changes here; list 7 and its item stay as stored.
    storage.exec("UPDATE Spo.FIRM_N SET UNN = '190000002'");
    const std::string taken = list_messages::numberTaken("7").toStdString();
    EXPECT_EQ(errorOf([&] { createList(storage, {7, QDate(2026, 5, 1), 2, 1, 0, 0, 0}); }), taken);
    EXPECT_EQ(errorOf([&] { changeList(storage, other, 8, {7, QDate(2026, 5, 1), 2, 1, 0, 0, 0}); }), taken);
    EXPECT_EQ(lists(), "7:0 8:0");
    EXPECT_EQ(items(), "7/1");
    // A free number is taken under the new taxpayer number.
    EXPECT_NO_THROW(createList(storage, {9, QDate(2026, 5, 1), 2, 1, 0, 0, 0}));
}

TEST_F(ListCommandsTest, AListTotalIsAWholeNumberOfKopecks) {
    // 46 items of 0.92 are 4232 kopecks; the stored total must compare equal to the double 42.32
    // and print with a comma.
    insertList(storage, 1);
    for (int k = 1; k <= 46; ++k)
        insertItem(storage, 1, k, 0.92);
    SumList(storage, 1);
    const double amount = storage.scalar("SELECT Amount FROM Dept.List WHERE List = 1").toDouble();
    EXPECT_EQ(amount, 42.32);
    EXPECT_EQ(generalNumberText(amount), "42,32");
}

// Thousands of lists of items priced at random kopeck amounts: each stored total is the exact sum, and its
// texts (the general form of the dispatch list, the registry header and the archive line; the fixed form of
// grids and the command line) are those of the exact sum.
TEST_F(ListCommandsTest, RandomListsTotalToTheExactKopeck) {
    // A fixed seed makes every run build the same lists.
    std::mt19937 random(20260501);
    std::uniform_int_distribution<int> itemCount(0, 40);
    // Up to 40 prices of at most 5,000,000 kopecks each keep a list's sum far inside qint64.
    std::uniform_int_distribution<qint64> kopecks(0, 5'000'000);
    constexpr int kLists = 3000;
    // Indexed by list number 1..kLists; slot 0 stays unused.
    std::vector<qint64> exact(kLists + 1, 0);
    {
        // The inserts and all SumList calls share one transaction, committed before the check
        // query reads the rows.
        Storage::Transaction tx(storage);
        QSqlQuery list(storage.db()), item(storage.db());
        list.prepare(
            "INSERT INTO Dept.List (List, UNN, Date, Amount, Pr, N_po) VALUES (?, ?, '2026-05-01', 0, 2, 1)");
        item.prepare("INSERT INTO Dept.Spo (Nom, List, Summa) VALUES (?, ?, ?)");
        for (int n = 1; n <= kLists; ++n) {
            list.addBindValue(n);
            list.addBindValue(kUnn);
            ASSERT_TRUE(list.exec());
            const int count = itemCount(random);
            for (int k = 1; k <= count; ++k) {
                const qint64 price = kopecks(random);
                exact[n] += price;
                item.addBindValue(k);
                item.addBindValue(n);
                // The price goes in as currency, e.g. 123456 kopecks as 1234.56.
                item.addBindValue(double(price) / 100);
                ASSERT_TRUE(item.exec());
            }
        }
        for (int n = 1; n <= kLists; ++n)
            SumList(storage, n);
        tx.commit();
    }
    QSqlQuery q = storage.exec("SELECT List, Amount FROM Dept.List ORDER BY List");
    int checked = 0;
    while (q.next()) {
        const int n = q.value(0).toInt();
        const double amount = q.value(1).toDouble();
        const qint64 sum = exact[n];
        // Built from integer kopecks: 4232 gives "42,32", 500 gives "5,00", 7 gives "0,07".
        const QString fixed = QStringLiteral("%1,%2").arg(sum / 100).arg(sum % 100, 2, 10, QChar('0'));
        QString general = fixed;
        // The general form drops trailing zeros and then a bare comma: "1,50" becomes "1,5",
        // "5,00" becomes "5".
        while (general.endsWith('0') && general.contains(','))
            general.chop(1);
        if (general.endsWith(','))
            general.chop(1);
        // Exact comparison: the stored double must be the one that integer division of the exact
        // sum gives.
        ASSERT_EQ(amount, double(sum) / 100) << "list " << n;
        ASSERT_EQ(fixedNumberText(amount), fixed) << "list " << n;
        ASSERT_EQ(generalNumberText(amount), general) << "list " << n;
        ++checked;
    }
    // Every list must have been read back, so a missing row fails here.
    EXPECT_EQ(checked, kLists);
}

TEST_F(ListCommandsTest, RenumberingMovesTheItemsWithTheHeader) {
    // The extra arguments land in the header's third and fourth values, as the expected header
    // below shows.
    qint64 row = insertList(storage, 3, 2, 1);
    insertList(storage, 8);
    insertItem(storage, 3, 1);
    insertItem(storage, 8, 1);
    insertItem(storage, 3, 2);
    // Kind and direction stay what they are, whatever the dialog shows.
    changeList(storage, row, 3, {5, QDate(2026, 5, 1), 7, 3, 1, 1, 0});
    EXPECT_EQ(items(), "5/1 8/1 5/2");
    EXPECT_EQ(readListHeader(storage, row), (ListHeader{5, QDate(2026, 5, 1), 2, 1, 1, 1, 0}));

    // Without items only the header changes.
    qint64 empty = insertList(storage, 20);
    changeList(storage, empty, 20, {21, QDate(2026, 5, 2), 2, 1, 0, 0, 1});
    EXPECT_EQ(items(), "5/1 8/1 5/2");
    EXPECT_EQ(lists(), "5:0 8:0 21:0");
}

TEST_F(ListCommandsTest, ARefusedRenumberingLeavesItemsAndHeaderAsTheyWere) {
    qint64 row = insertList(storage, 3);
    insertList(storage, 8);
    insertItem(storage, 3, 1);
    insertItem(storage, 8, 1);
    ListHeader before = readListHeader(storage, row);
    // The items are renumbered first; the header then hits the taken number.
    std::string error = errorOf([&] { changeList(storage, row, 3, {8, QDate(2026, 6, 1), 2, 1, 2, 1, 1}); });
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(items(), "3/1 8/1");
    EXPECT_EQ(readListHeader(storage, row), before);
}

TEST_F(ListCommandsTest, DeletingTakesItemsFirstThenTheEmptyList) {
    // A list with items is refused with kListHasItems; deleteListItems, by list number, empties it
    // and sets its total to 0, after which the delete goes through.
    qint64 row = insertList(storage, 1);
    insertList(storage, 2);
    insertItem(storage, 1, 1, 2.5);
    insertItem(storage, 2, 1, 4);
    SumList(storage, 1);
    SumList(storage, 2);
    EXPECT_EQ(lists(), "1:2.5 2:4");
    EXPECT_EQ(errorOf([&] { deleteList(storage, row); }), list_messages::kListHasItems.toStdString());
    deleteListItems(storage, 1);
    EXPECT_EQ(items(), "2/1");
    EXPECT_EQ(lists(), "1:0 2:4");
    deleteList(storage, row);
    EXPECT_EQ(lists(), "2:4");
}

TEST_F(ListCommandsTest, DeletingAnItemRecomputesItsListTotal) {
    insertList(storage, 1);
    insertItem(storage, 1, 1, 2.25);
    qint64 second = insertItem(storage, 1, 2, 3.5);
    insertItem(storage, 1, 3, 1);
    // The remaining items sum to 2.25 + 1 = 3.25.
    deleteItem(storage, second);
    EXPECT_EQ(items(), "1/1 1/3");
    EXPECT_EQ(lists(), "1:3.25");
}

TEST_F(ListCommandsTest, TariffChoiceAndStoredCodes) {
    // Only 1 selects the contract tariffs; 0 and 2 both fall back to the plain ones.
    Tdog(session, 1);
    EXPECT_EQ(session.CurTariff, TariffTables::forContract(true));
    Tdog(session, 0);
    EXPECT_EQ(session.CurTariff, TariffTables::forContract(false));
    Tdog(session, 2);
    EXPECT_EQ(session.CurTariff, TariffTables::forContract(false));

    // Null, empty and non-numeric values give 0; digits surrounded by spaces are still read, so "
    // 1 " gives 1.
    const std::pair<QVariant, int> codes[] = {{QVariant(), 0},   {QString(""), 0}, {QString(" 1 "), 1},
                                              {QString("x"), 0}, {1, 1},           {QString("12"), 12}};
    for (const auto& [value, code] : codes)
        EXPECT_EQ(storedCode(value), code) << value.toString().toStdString();
}

TEST_F(ListCommandsTest, TheContractPriceDecidesWhetherTheContractTariffCanApply) {
    // Only kinds 2 and 4 have a usable contract price in the test data; 5, 7, 1 and an unknown 99
    // do not.
    const std::pair<int, bool> cases[] = {{2, true},  {4, true},  {5, false},
                                          {7, false}, {1, false}, {99, false}};
    for (auto [kind, available] : cases)
        EXPECT_EQ(contractPriceAvailable(storage, kind), available) << "kind " << kind;
}

TEST_F(ListCommandsTest, ItemRecordsForTheEntryWindows) {
    // List 4 already holds item 2, so the new record takes 3, after the same count that sets
    // NextNom, and copies the list number, N_po and the organisation's UNN from the header.
    qint64 row = insertList(storage, 4, 2, 3);
    insertItem(storage, 4, 2);
    ItemRecord fresh = newItemRecord(storage, session, readListHeader(storage, row));
    EXPECT_TRUE(fresh.isNew());
    EXPECT_EQ(session.NextNom, "3");
    EXPECT_EQ(fresh.Nom, 3);
    EXPECT_EQ(fresh.List, 4);
    EXPECT_EQ(fresh.N_po, 3);
    EXPECT_EQ(fresh.Unn, kUnn);
    EXPECT_FALSE(fresh.F_to || fresh.Summa || fresh.Mkat) << "nothing else is set on a new item";

    // A stored item is read back whole, with all 45 columns in values(), including the addressee
    // the test data gives it.
    qint64 stored = insertItem(storage, 4, 3, 1.5);
    ItemRecord item = loadItemRecord(storage, stored);
    EXPECT_EQ(item.I_nom, stored);
    EXPECT_EQ(item.F_to, "АДРЕСАТ 4-3");
    EXPECT_EQ(item.Summa, 1.5);
    EXPECT_EQ(item.values().size(), 45);
    // Loading a deleted id is refused with kItemGone rather than returning an empty record.
    deleteItem(storage, stored);
    EXPECT_EQ(errorOf([&] { loadItemRecord(storage, stored); }), list_messages::kItemGone.toStdString());
}

} // namespace

// The record names the item's columns once; it must name each column of the items table, in its order.
TEST(ItemRecordTest, NamesEveryFieldOfTheItemsTable) {
    // forEachItemField reports names in the record's order; the table's AutoInc column is left out
    // of the comparison, so any added, missing or reordered column fails.
    QStringList named;
    ItemRecord record;
    forEachItemField(record, [&named](const char* name, auto&) { named << name; });
    QStringList columns;
    for (const schema::Field& field : schema::table(schema::Alias::Dept, u"Spo").fields)
        if (field.type != schema::FieldType::AutoInc)
            columns << field.name;
    EXPECT_EQ(named, columns);
}
