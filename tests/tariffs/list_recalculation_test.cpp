/*
 * Drives recalculateList over lists built in a TariffStore and checks what it writes back: the
 * item numbers, each item's Summa, the list's amount, and the pricing values it leaves in the
 * Session. Each test gets a fresh store and session from the fixture, so a session changed by one
 * recalculation only carries into later calls within the same test. The refusal and stop tests
 * share one rule: when an item cannot be priced, or the progress callback returns false, nothing
 * is written and the session keeps its earlier values.
 */
#include "core/codes.h"
#include "core/errors.h"
#include "core/session.h"
#include "tariffs/list_recalculation.h"
#include "tariffs/tariff_messages.h"
#include "tariffs/tariff_store.h"

#include <gtest/gtest.h>

namespace {

using Item = TariffStore::Item;
using Numbered = std::vector<std::pair<int, double>>;

// Compares (number, sum) pairs in order. The size check is an ASSERT, so a size mismatch ends the
// test before the loop could index past the shorter vector. Sums are doubles and are compared
// within 1e-9.
void expectItems(const Numbered& actual, const Numbered& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t k = 0; k < actual.size(); ++k) {
        EXPECT_EQ(actual[k].first, expected[k].first) << "item " << k;
        EXPECT_NEAR(actual[k].second, expected[k].second, 1e-9) << "item " << k;
    }
}

// gtest builds a new fixture for each TEST_F, so store rows and session state never pass from one
// test to another.
struct ListRecalculation : ::testing::Test {
    TariffStore store;
    Session session;
};

TEST_F(ListRecalculation, RenumbersInTableOrderPricesEachItemAndStoresTheTotal) {
    // The starting amount 99 and the item numbers 9, 12 and 5 differ from what the recalculation
    // produces, so the checks below show that both are replaced.
    const qint64 list = store.addList({.list = 1, .amount = 99});
    store.addItem(1, {.nom = 9, .summa = 5});
    store.addItem(1, {.nom = 12, .strana = 1});
    store.addItem(1, {.nom = 5, .mkat = codes::kPopulation, .uved = 2, .otpr = 2, .group = 3});
    store.addList({.list = 2});
    store.addItem(2, {.nom = 7, .summa = 1.11});

    // Records each (done, total) report. With three items, the only report expected is the final
    // one, (3, 3).
    std::vector<std::pair<int, int>> progress;
    const RecalculationResult result =
        recalculateList(store.storage, session, list, [&](int done, int total) {
            progress.emplace_back(done, total);
            return true;
        });

    EXPECT_EQ(result.items, 3);
    EXPECT_TRUE(result.message.isEmpty());
    // Organisation: 2.39; fragile: 1.85 x 1.5 x 0.8 + 0.51 = 2.73 + VAT 0.55; population: 1.24 + 0.80, no
    // VAT.
    expectItems(store.items(1), {{1, 2.39}, {2, 3.28}, {3, 2.04}});
    // The stored amount becomes the sum of the new prices, 2.39 + 3.28 + 2.04 = 7.71, in place of
    // 99.
    EXPECT_NEAR(store.amount(1), 2.39 + 3.28 + 2.04, 1e-9);
    // List 2 was not recalculated: its item keeps number 7 and sum 1.11, and its amount stays 0.
    expectItems(store.items(2), {{7, 1.11}});
    EXPECT_EQ(store.amount(2), 0);
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{3, 3}}));

    // The context keeps the last item's values: later items are entered for a private sender.
    EXPECT_EQ(session.senderKind, 1);
    EXPECT_EQ(session.pricing.category, 2);
    EXPECT_EQ(session.pricing.noticeKind, 2);
    EXPECT_EQ(session.pricing.countryGroup, 3);
    EXPECT_EQ(session.CurPo, 1);
    EXPECT_EQ(session.CurTariff, TariffTables{});
}

TEST_F(ListRecalculation, PricesEachKindFromItsStoredTariffs) {
    const struct {
        const char* what;
        TariffStore::ListHeader list;
        Item item;
        double summa;
    } cases[] = {
        {"contract list",
         {.dog = 1},
         {.mkat = codes::kPopulation, .mas = 500, .cena = 10, .strana = 1},
         4.00},
        {"fixed price, organisation: 10.005 x 0.8 + VAT", {.kind = codes::kFixedPriceKind}, {}, 9.60},
        {"fixed price, population: 5.005 x 0.8",
         {.kind = codes::kFixedPriceKind},
         {.mkat = codes::kPopulation},
         4.00},
        {"CIS with a declared value: 1.60 + 0.30 + 1.50 + 2.00 + 0.05 + 0.60, VAT",
         {.kind = 2, .direction = codes::kCis},
         {.mas = 30, .cena = 100},
         7.26},
        {"far abroad, kind 8, group 3, priority: 16 x 0.8 + 0.10, no notice, VAT",
         {.kind = codes::kGroupPricedKind, .direction = codes::kFarAbroad},
         {.mas = 30, .uved = 0, .otpr = 2, .group = 3},
         15.48},
    };
    // All cases share one session, so each iteration also checks that CurTariff switches to the
    // contract tables and back as the list's dog flag changes.
    int number = 0;
    for (const auto& c : cases) {
        TariffStore::ListHeader header = c.list;
        // Each case gets its own list, numbered 1, 2 and so on. The item sets no nom, yet the
        // recalculation numbers it 1.
        header.list = ++number;
        const qint64 list = store.addList(header);
        store.addItem(number, c.item);
        recalculateList(store.storage, session, list);
        expectItems(store.items(number), {{1, c.summa}});
        EXPECT_NEAR(store.amount(number), c.summa, 1e-9) << c.what;
        EXPECT_EQ(session.CurTariff, TariffTables::forContract(c.list.dog == 1)) << c.what;
    }
}

TEST_F(ListRecalculation, UnderTheVipContractAnElectronicNoticeOfAVipItemIsFree) {
    const qint64 list = store.addList({});
    store.addItem(1, {.nom = 1, .uved = 5, .vruch = 1});
    store.addItem(1, {.nom = 2, .uved = 2, .vruch = 1});
    store.addItem(1, {.nom = 3, .uved = 5});

    // The same list is priced with and without the VIP contract. Only item 1, which has both
    // notice 5 and vruch set, changes price: 1.78 versus 2.06.
    session.vipContract = true;
    recalculateList(store.storage, session, list);
    // 1.48 without notice + VAT 0.30; with notice 2: 2.50 + 0.50; notice 5 of an ordinary item: 1.72 + 0.34.
    expectItems(store.items(1), {{1, 1.78}, {2, 3.00}, {3, 2.06}});

    session.vipContract = false;
    recalculateList(store.storage, session, list);
    expectItems(store.items(1), {{1, 2.06}, {2, 3.00}, {3, 2.06}});
}

TEST_F(ListRecalculation, OfficialMailIsRenumberedAndKeepsItsPostage) {
    // With oplata 2 the stored sums 1.11 and 2.22 are kept, the numbers 5 and 9 become 1 and 2,
    // and the amount 50 is replaced by 3.33.
    const qint64 list = store.addList({.oplata = 2, .amount = 50});
    store.addItem(1, {.nom = 5, .summa = 1.11});
    store.addItem(1, {.nom = 9, .summa = 2.22});
    recalculateList(store.storage, session, list);
    expectItems(store.items(1), {{1, 1.11}, {2, 2.22}});
    EXPECT_NEAR(store.amount(1), 3.33, 1e-9);
}

TEST_F(ListRecalculation, AKindWithoutPricingIsReportedOnceAndKeepsThePostage) {
    const qint64 list = store.addList({.kind = 10});
    store.addItem(1, {.nom = 3, .summa = 1});
    store.addItem(1, {.nom = 8, .summa = 2});
    const RecalculationResult result = recalculateList(store.storage, session, list);
    // Both items have the unpriced kind, yet result.message holds a single message. The amount is
    // still recomputed from the kept sums: 1 + 2 = 3.
    EXPECT_EQ(result.message, tariff_messages::checkInput(10));
    expectItems(store.items(1), {{1, 1}, {2, 2}});
    EXPECT_EQ(store.amount(1), 3);
}

TEST_F(ListRecalculation, AnEmptyListHasNothingToRecalculate) {
    const qint64 list = store.addList({.amount = 5});
    const RecalculationResult result = recalculateList(store.storage, session, list);
    // With no items, the stored amount 5 is left as it is rather than set to 0.
    EXPECT_EQ(result.message, tariff_messages::kNothingToPrice);
    EXPECT_EQ(result.items, 0);
    EXPECT_EQ(store.amount(1), 5);
}

TEST_F(ListRecalculation, AnItemWithoutAPriceLeavesTheListAndTheSessionAsTheyWere) {
    const qint64 list = store.addList({.kind = 2, .direction = codes::kCis, .amount = 9.99});
    store.addItem(1, {.nom = 4, .mkat = codes::kPopulation, .mas = 30, .summa = 0.5});
    store.addItem(1, {.nom = 7, .surname = "Петров", .mkat = codes::kPopulation, .mas = 60, .summa = 0.7});
    store.addItem(1, {.nom = 9, .mkat = codes::kPopulation, .mas = 10, .summa = 0.9});
    session.senderKind = codes::kOrganisation;
    session.pricing.category = 2;

    // The failing item is the second of three, and the first could be priced. Even so, all three
    // rows, the amount and the session stay as they were, so nothing is written unless every item
    // is priced.
    try {
        recalculateList(store.storage, session, list);
        FAIL() << "recalculated";
    } catch (const UserError& e) {
        // The message names the item by its stored number 7, not by its position, and quotes the
        // surname.
        EXPECT_EQ(e.message(),
                  "Отправление № 7 «Петров». Стоимость не рассчитана: вес 60 больше верхней границы "
                  "шкалы СНГ (50). Расчет списка отменен, список не изменен.");
    }
    expectItems(store.items(1), {{4, 0.5}, {7, 0.7}, {9, 0.9}});
    EXPECT_EQ(store.amount(1), 9.99);
    EXPECT_EQ(session.senderKind, 2);
    EXPECT_EQ(session.pricing.category, 2);

    // A list whose tariff row is missing is refused the same way, naming its first item.
    const qint64 other = store.addList({.list = 2, .kind = 3});
    // With an empty surname, the «…» part is left out of the message, as the expected text shows.
    store.addItem(2, {.nom = 1, .surname = ""});
    try {
        recalculateList(store.storage, session, other);
        FAIL() << "recalculated";
    } catch (const UserError& e) {
        EXPECT_EQ(e.message(), "Отправление № 1. Стоимость не рассчитана: нет тарифа для вида ПО 3. "
                               "Расчет списка отменен, список не изменен.");
    }
}

// Stopped from its progress, at its first report or at its very last, the
// recalculation leaves the list and the session as they were.
TEST_F(ListRecalculation, AStopLeavesTheListAndTheSessionAsTheyWere) {
    const qint64 list = store.addList({.amount = 12.5});
    {
        // The 1500 items are inserted inside one transaction and committed together before the
        // recalculations below.
        Storage::Transaction transaction(store.storage);
        for (int k = 0; k < 1500; ++k)
            store.addItem(1, {.nom = k + 2, .summa = 0.25});
        transaction.commit();
    }
    const Numbered before = store.items(1);
    session.senderKind = codes::kPopulation;
    for (const int stopAt : {1000, 1500}) {
        std::vector<int> reports;
        const RecalculationResult result = recalculateList(store.storage, session, list, [&](int done, int) {
            reports.push_back(done);
            // Returns false exactly when the report reaches stopAt. Since 1500 is the total, the
            // second pass stops at the very last report.
            return done < stopAt;
        });
        EXPECT_TRUE(result.stopped) << stopAt;
        // The last report is the one that returned false, so no report came after the stop.
        EXPECT_EQ(reports.back(), stopAt);
        expectItems(store.items(1), before);
        EXPECT_EQ(store.amount(1), 12.5);
        EXPECT_EQ(session.senderKind, codes::kPopulation);
        EXPECT_EQ(session.CurPo, 0);
    }
    // Let through, the same recalculation changes the list.
    EXPECT_FALSE(recalculateList(store.storage, session, list, [](int, int) { return true; }).stopped);
    // Once allowed to finish, the first item (stored as nom 2) is numbered 1 and priced 2.39, the
    // same price as the first item in the first test.
    EXPECT_EQ(store.items(1).front().first, 1);
    EXPECT_NEAR(store.items(1).front().second, 2.39, 1e-9);
}

// An item without a sender kind has no domestic price: it is named, and neither the list nor the session's
// sender kind changes (items entered afterwards keep a sender kind of their own).
TEST_F(ListRecalculation, AnItemWithoutASenderKindIsReportedAndChangesNothing) {
    const qint64 list = store.addList({.amount = 3.5});
    store.addItem(1, {.nom = 1, .summa = 1.5});
    // mkat 0 is the missing sender kind. The item before it can be priced, yet the refusal leaves
    // it unchanged as well.
    store.addItem(1, {.nom = 2, .surname = "Сидоров", .mkat = 0, .summa = 2});
    session.senderKind = codes::kOrganisation;
    try {
        recalculateList(store.storage, session, list);
        FAIL() << "recalculated";
    } catch (const UserError& e) {
        EXPECT_EQ(e.message(),
                  "Отправление № 2 «Сидоров». Стоимость не рассчитана: не указан вид отправителя "
                  "(население или организация). Расчет списка отменен, список не изменен.");
    }
    expectItems(store.items(1), {{1, 1.5}, {2, 2}});
    EXPECT_EQ(store.amount(1), 3.5);
    EXPECT_EQ(session.senderKind, codes::kOrganisation);
}

} // namespace
