/*
 * Tests the item-entry logic without windows. newItemRecord builds a record from the session and a
 * list header, ZapForm7 fills it from a client, and NextSpo inserts or updates it in Dept.Spo
 * while keeping the list's Amount in step. Number parsing, weight limits, the rule linking
 * declared value and cash on delivery, price stamps, field-enable flags and client lookups are
 * checked separately. The fixture opens the installation data, which already holds the clients
 * looked up by surname, and creates two lists of kind 2 before each test.
 */
#include "core/codes.h"
#include "core/errors.h"
#include "core/session.h"
#include "core/storage.h"
#include "lists/item_entry.h"
#include "lists/item_record.h"
#include "lists/item_save.h"
#include "lists/list_commands.h"
#include "lists/list_messages.h"
#include "lists/price_stamp.h"
#include "reference/client_lookup.h"
#include "reference/clients.h"
#include "support/test_data.h"
#include "tariffs/pricing_tables.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The installation data with two lists of kind 2 (registered letter): list 1 within the country, list 2 to
// far abroad.
struct ItemEntryLogicTest : ::testing::Test {
    TestData data;
    Storage storage;
    Session session;
    ListHeader domestic{.List = 1, .Date = QDate(2026, 3, 2), .Pr = 2, .N_po = 1};
    ListHeader abroad{.List = 2, .Date = QDate(2026, 3, 3), .Pr = 2, .N_po = 3};

    void SetUp() override {
        storage.openAll(data.dataPath());
        createList(storage, domestic);
        createList(storage, abroad);
    }

    // Reloads the item from storage so checks see what was actually stored.
    QVariantMap stored(qint64 id) { return loadItemRecord(storage, id).values(); }
    double amount(int list) {
        return storage.scalar("SELECT Amount FROM Dept.List WHERE List = ?", {list}).toDouble();
    }
    // Finds the client's number by surname and loads it; the dereference assumes the installation
    // data holds that surname.
    ClientRecord client(const char* surname) {
        return *Clients(storage).load(
            storage.scalar("SELECT ID_kl FROM Spo.KLIENT WHERE F_to = ?", {surname}).toLongLong());
    }
};

TEST_F(ItemEntryLogicTest, SavingANewItemCompletesItFromTheListAndTheEntryAndKeepsTheTotal) {
    // Set before newItemRecord, which reads the session when it fills the record.
    session.pricing.category = 2;
    session.senderKind = codes::kPopulation;
    ItemRecord item = newItemRecord(storage, session, abroad);
    ZapForm7(item, client("MUELLER"), "MUELLER", "HANS", "");
    item.Summa = 4.25;
    // No client record is passed; Pravit and the VIP tick come from the entry itself.
    const qint64 id = NextSpo(storage, session, abroad, item,
                              ClientBaseEntry{.Pravit = 2, .vip = true, .client = std::nullopt});
    // NextSpo writes the new number into the item as well as returning it.
    EXPECT_EQ(item.I_nom, id);
    const QVariantMap f = stored(id);
    EXPECT_EQ(f["Nom"].toInt(), 1);
    EXPECT_EQ(f["List"].toInt(), 2);
    EXPECT_EQ(f["N_po"].toInt(), 3);
    EXPECT_EQ(f["Pr"].toInt(), 22) << "abroad the kind's I_pz";
    EXPECT_EQ(f["Tip"].toInt(), 2);
    EXPECT_EQ(f["Data"].toString(), "2026-03-03");
    EXPECT_TRUE(QTime::fromString(f["Time"].toString(), "hh:mm:ss").isValid());
    EXPECT_EQ(f["Otpr"].toInt(), 2);
    EXPECT_EQ(f["Mkat"].toInt(), 1);
    EXPECT_EQ(f["Pravit"].toInt(), 2);
    EXPECT_EQ(f["Uved"].toInt(), 5) << "VIP ticked";
    EXPECT_EQ(f["Unn"].toString(), "100011");
    EXPECT_EQ(f["Gor_to"].toString(), "BERLIN");
    EXPECT_EQ(f["Iso"].toString(), "DE");
    EXPECT_EQ(f["N_tpo"].toInt(), 1);
    EXPECT_TRUE(f["O_to"].isNull()) << "an empty text is stored as none";
    // The list's amount equals the one item's Summa.
    EXPECT_DOUBLE_EQ(amount(2), 4.25);

    session.pricing.category = 0;
    ItemRecord second = newItemRecord(storage, session, domestic);
    second.F_to = "ИВАНОВ";
    second.Summa = 1.5;
    // Only list 1's amount changes; list 2 keeps 4.25.
    const qint64 secondId = NextSpo(storage, session, domestic, second, ClientBaseEntry{});
    EXPECT_EQ(stored(secondId)["Pr"].toInt(), 2) << "within the country the kind's I_pb";
    EXPECT_EQ(stored(secondId)["Pravit"].toInt(), 0);
    EXPECT_DOUBLE_EQ(amount(1), 1.5);
    EXPECT_DOUBLE_EQ(amount(2), 4.25);
}

TEST_F(ItemEntryLogicTest, AnEditedItemKeepsItsNumberAndWhatNoClientFoundDecides) {
    ItemRecord item = newItemRecord(storage, session, domestic);
    ZapForm7(item, client("ЯНКОВСКИЙ"), "ЯНКОВСКИЙ", "ВИТАЛИЙ", "ИВАНОВИЧ");
    item.Summa = 2.0;
    NextSpo(storage, session, domestic, item, ClientBaseEntry{.client = client("ЯНКОВСКИЙ")});
    ASSERT_EQ(stored(item.I_nom)["Tip_N"].toString(), "д");

    // The next number proposed meanwhile (here a list number) is no business of a stored item.
    Nom_spis(storage, session);
    ItemRecord edited = loadItemRecord(storage, item.I_nom);
    edited.Summa = 3.5;
    // An entry without a client leaves the stored settlement type as it was.
    NextSpo(storage, session, domestic, edited, ClientBaseEntry{});
    const QVariantMap f = stored(item.I_nom);
    EXPECT_EQ(f["Nom"].toInt(), 1);
    EXPECT_EQ(f["Tip_N"].toString(), "д") << "no client found: the item keeps its settlement type";
    EXPECT_EQ(storage.scalar("SELECT COUNT(*) FROM Dept.Spo").toInt(), 1);
    // The amount is replaced by the edited Summa, giving 3.5 rather than 2.0 + 3.5.
    EXPECT_DOUBLE_EQ(amount(1), 3.5);
}

TEST_F(ItemEntryLogicTest, AnItemTheStoreRefusesLeavesTheListAndTheRecordAsTheyWere) {
    ItemRecord first = newItemRecord(storage, session, domestic);
    first.F_to = "ПЕРВЫЙ";
    first.Summa = 2.0;
    NextSpo(storage, session, domestic, first, ClientBaseEntry{});

    ItemRecord item = newItemRecord(storage, session, domestic);
    item.F_to = "ВТОРОЙ";
    item.K_to = "12А"; // the item's building holds two characters
    item.Summa = 5.0;
    // A copy kept to prove the refused store changes nothing in the record.
    const ItemRecord before = item;
    try {
        NextSpo(storage, session, domestic, item, ClientBaseEntry{});
        FAIL() << "the store took a building of three characters";
    } catch (const UserError& e) {
        EXPECT_TRUE(e.message().contains("Корпус")) << e.message().toStdString();
    }
    // After the refusal the record is still new and unchanged, one item remains, and the list's
    // amount is still 2.0.
    EXPECT_TRUE(item.isNew());
    EXPECT_EQ(item.values(), before.values());
    EXPECT_EQ(storage.scalar("SELECT COUNT(*) FROM Dept.Spo").toInt(), 1);
    EXPECT_DOUBLE_EQ(amount(1), 2.0);
}

TEST_F(ItemEntryLogicTest, TypedNumbersAreNonNegativeWithTheDecimalComma) {
    // Blank text gives no value; spaces are trimmed and the comma is the decimal sign, with either
    // side of it allowed to be empty.
    const std::pair<const char*, std::optional<double>> accepted[] = {{"", std::nullopt},
                                                                      {"   ", std::nullopt},
                                                                      {"45", 45},
                                                                      {" 12,5 ", 12.5},
                                                                      {",5", 0.5},
                                                                      {"7,", 7},
                                                                      {"0", 0}};
    for (const auto& [text, value] : accepted)
        EXPECT_EQ(enteredNumber(text, list_messages::kWeightCaption), value) << text;
    // A dot decimal, a sign, an exponent, digit grouping or several commas are each refused with
    // the non-negative-number message.
    for (const char* text : {"1,2,3", "-5", "12.5", "abc", "1 000", "1e3", "+4"}) {
        try {
            enteredNumber(text, list_messages::kWeightCaption);
            ADD_FAILURE() << "accepted " << text;
        } catch (const UserError& e) {
            EXPECT_TRUE(e.message().startsWith("В поле «Вес ПО» должно быть неотрицательное число"))
                << e.message().toStdString();
        }
    }
}

// Every number field has an upper bound: a table of values per field, with the message naming the field and
// the bound.
TEST(ItemNumberBoundsTest, EachFieldRefusesWhatNoItemCanHold) {
    // Only the weight limit is set here: 2000.
    const ItemNumberLimits limits{.weight = 2000};
    struct Case {
        ItemNumberField field;
        const char* text;
        std::optional<double> value; // none: refused
        const char* message;         // the start of the refusal
    };
    const Case cases[] = {
        {ItemNumberField::Weight, "2000", 2000, ""},
        {ItemNumberField::Weight,
         "2000,5",
         {},
         "В поле «Вес ПО» слишком большое значение: вес не может быть больше 2000."},
        {ItemNumberField::Weight, "999999999999999", {}, "В поле «Вес ПО» слишком большое"},
        {ItemNumberField::Weight, "-1", {}, "В поле «Вес ПО» должно быть неотрицательное число"},
        {ItemNumberField::Weight, "сорок", {}, "В поле «Вес ПО» должно быть неотрицательное число"},
        {ItemNumberField::DeclaredValue, "999999999,99", 999999999.99, ""},
        {ItemNumberField::DeclaredValue,
         "1000000000",
         {},
         "В поле «Ценность руб.» слишком большое значение: сумма должна быть меньше 1000000000 руб."},
        {ItemNumberField::DeclaredValue,
         "-50",
         {},
         "В поле «Ценность руб.» должно быть неотрицательное число"},
        {ItemNumberField::CashOnDelivery, "", {}, ""},
        {ItemNumberField::CashOnDelivery, "999999999999999", {}, "В поле «Наложеный платеж» слишком большое"},
        {ItemNumberField::CashOnDelivery,
         "12x",
         {},
         "В поле «Наложеный платеж» должно быть неотрицательное число"},
    };
    // An accepted case must match its value and have an empty message; a refused one must throw
    // with a non-empty message prefix, so an unexpected throw on an accepted case also fails.
    for (const Case& c : cases) {
        try {
            EXPECT_EQ(enteredNumber(c.text, c.field, limits), c.value) << c.text;
            EXPECT_STREQ(c.message, "") << c.text << " accepted";
        } catch (const UserError& e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(c.message)) && *c.message)
                << c.text << ": " << e.message().toStdString();
        }
    }
    // No weight beyond the absolute bound, whatever the limit a list's tariffs give.
    PricingTables tables;
    // Far abroad with a step above the scale, so the absolute bound kMaxItemWeight applies.
    tables.direction = codes::kFarAbroad;
    tables.dz.charges.Limit = 1000;
    tables.dz.ranges = {{.M_diap = 2000}};
    EXPECT_EQ(weightLimit(tables), kMaxItemWeight);
    // With Limit 0 the last range, 2000, is the limit.
    tables.dz.charges.Limit = 0; // no step above the scale: its last range is the limit
    EXPECT_EQ(weightLimit(tables), 2000);
    tables.direction = codes::kCis;
    // For the CIS the last range, 20000, is the limit; the domestic direction gets kMaxItemWeight.
    tables.sng.ranges = {{.M_diap = 500}, {.M_diap = 20000}};
    EXPECT_EQ(weightLimit(tables), 20000);
    tables.direction = codes::kDomestic;
    EXPECT_EQ(weightLimit(tables), kMaxItemWeight);
}

// One rule for the declared value and the cash on delivery, whichever is typed first.
TEST(ItemNumberBoundsTest, TheDeclaredValueCoversTheCashOnDelivery) {
    // The value is raised to the cash on delivery only when lower; a blank cash on delivery
    // changes nothing, and "without value" gives "0".
    EXPECT_EQ(declaredValueText("100", "150", false), "150");
    EXPECT_EQ(declaredValueText("200", "150", false), "200");
    EXPECT_EQ(declaredValueText("200", " ", false), "200");
    EXPECT_EQ(declaredValueText("200", "150", true), "0");
    // Equal amounts, both missing, or a zero value with "without value" ticked are all accepted.
    EXPECT_NO_THROW(checkDeclaredValue(150, 150, false));
    EXPECT_NO_THROW(checkDeclaredValue(std::nullopt, std::nullopt, false));
    EXPECT_NO_THROW(checkDeclaredValue(0, 100, true));
    // A missing value counts as 0 and is refused below 100, its message showing "0".
    for (std::optional<double> value : {std::optional<double>(50), std::optional<double>()}) {
        try {
            checkDeclaredValue(value, 100, false);
            ADD_FAILURE() << "a value below the cash on delivery was accepted";
        } catch (const UserError& e) {
            EXPECT_EQ(e.message(), list_messages::valueBelowCashOnDelivery(value ? "50" : "0", "100"));
        }
    }
}

TEST(PriceStampTest, APriceHoldsForItsOwnInputsOnly) {
    PriceStamp stamp;
    PriceInputs inputs{.item = {.Mas = 40}, .senderKind = codes::kOrganisation};
    // A fresh stamp holds for nothing until stamp() is called.
    EXPECT_FALSE(stamp.holds(inputs));
    stamp.stamp(inputs);
    EXPECT_TRUE(stamp.holds(inputs));
    // Changing any one of these eight inputs breaks the stamp.
    for (auto change : std::initializer_list<std::function<void(PriceInputs&)>>{
             [](PriceInputs& i) { i.item.Mas = 400; }, [](PriceInputs& i) { i.item.Cena = 1; },
             [](PriceInputs& i) { i.item.Uved = 2; }, [](PriceInputs& i) { i.item.Otpr = 2; },
             [](PriceInputs& i) { i.item.Strana = 1; }, [](PriceInputs& i) { i.cashOnDelivery = 5; },
             [](PriceInputs& i) { i.Pravit = 1; }, [](PriceInputs& i) { i.senderKind = 0; }}) {
        PriceInputs changed = inputs;
        change(changed);
        EXPECT_FALSE(stamp.holds(changed));
    }
    stamp.clear();
    EXPECT_FALSE(stamp.holds(inputs));
}

TEST_F(ItemEntryLogicTest, FieldsOfferedFollowTheFieldEnableTableInForce) {
    // The common tables, as opposed to the contract ones.
    const TariffTables common = TariffTables::forContract(false);
    EXPECT_EQ(entryFlags(storage, common, 3, 1),
              (EntryFlags{.weight = true, .declaredValue = true, .cashOnDelivery = true}));
    EXPECT_EQ(entryFlags(storage, common, 6, 2),
              (EntryFlags{.phone = true, .category = true, .weight = true, .declaredValue = true}));
    // Every flag is false for a kind the table lacks.
    EXPECT_EQ(entryFlags(storage, common, 10, 1), EntryFlags{})
        << "a kind the table does not know offers nothing";
    // Only the contract table Ke_ys_d is changed, so the phone flag appears for the contract
    // tables and not for the common ones.
    storage.exec(R"(UPDATE Tarify.Ke_ys_d SET "3L" = 1 WHERE Po = 3 AND Npo = 1)");
    EXPECT_TRUE(entryFlags(storage, TariffTables::forContract(true), 3, 1).phone);
    EXPECT_FALSE(entryFlags(storage, common, 3, 1).phone);
    // Kind 2 weighs in "г."; an unknown kind has an empty unit.
    EXPECT_EQ(weightUnit(storage, common, 2), "г.");
    EXPECT_EQ(weightUnit(storage, common, 10), "");
}

TEST_F(ItemEntryLogicTest, ClientLookupsKeepToTheDirectionAndFindAccounts) {
    // A client of direction 1 with a letter account, to test case and direction limits.
    storage.exec("INSERT INTO Spo.KLIENT (L_sh, F_to, I_strana) VALUES ('AB7', 'ПЕТРОВА', 1)");
    ClientLookup lookup(storage);
    EXPECT_EQ(lookup.surname("ПЕ")->text, "ПЕТРОВ") << "unlimited, the first of all";
    lookup.limitToDirection(1);
    // Once limited to direction 1, the lowercase prefix finds the client just inserted.
    EXPECT_EQ(lookup.surname("пе")->text, "ПЕТРОВА");
    EXPECT_FALSE(lookup.firstName("ПЕТРОВ", "С")) << "ПЕТРОВ СЕРГЕЙ goes to the CIS";
    // An account prefix yields the first matching account.
    EXPECT_EQ(lookup.account("10000")->text, "100001");
    EXPECT_EQ(lookup.account("ab")->text, "AB7") << "an account with letters ignores case";
    // That account belongs to direction 2, so it is found only after switching the limit.
    EXPECT_FALSE(lookup.account("100009"));
    lookup.limitToDirection(2);
    EXPECT_EQ(lookup.account("100009")->text, "100009");
    EXPECT_EQ(lookup.patronymic("ПЕТРОВ", "СЕРГЕЙ", "Н")->text, "НИКОЛАЕВИЧ");
}

} // namespace
