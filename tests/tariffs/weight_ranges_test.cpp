/*
 * Tests the weight-range lookups Sorting, SngFilter, DzFilter and LimitMass on small hand-built
 * scales. cis and farAbroad build a RangeLookup for one item: its kind, direction, sender kind,
 * country group, weight and value. A WeightScale pairs a list of upper bounds and their column
 * prices with charges, which hold the step beyond the last range and the CIS extras. refusal turns
 * a PricingError into its message so the exact texts can be compared, and it returns "priced" when
 * nothing is thrown. The cases trace how a range is chosen, over-limit steps, CIS charges,
 * country-group columns and the rounding of discounted prices.
 */
#include "core/codes.h"
#include "tariffs/weight_ranges.h"

#include <gtest/gtest.h>

namespace {

// A kind 2 organisation item to the CIS, category 1, country group 1, with the given weight and
// declared value.
RangeLookup cis(double weight, double value = 0) {
    return {.kind = 2,
            .direction = codes::kCis,
            .category = 1,
            .senderKind = codes::kOrganisation,
            .countryGroup = 1,
            .Mas = weight,
            .Cena = value};
}

// A far-abroad organisation item of the given kind and country group, category 1.
RangeLookup farAbroad(int kind, int group, double weight) {
    return {.kind = kind,
            .direction = codes::kFarAbroad,
            .category = 1,
            .senderKind = codes::kOrganisation,
            .countryGroup = group,
            .Mas = weight};
}

// Bounds 20, 50, 100 with simple prices 1, 2, 3.
WeightScale threeRanges() {
    // The first column holds 1, 2, 3 and the second 10, 20, 30, so the price shows which range and
    // column were used.
    return {{{20, {1, 10}}, {50, {2, 20}}, {100, {3, 30}}}, {}};
}

QString refusal(const std::function<void()>& lookup) {
    try {
        lookup();
    } catch (const PricingError& e) {
        return e.message();
    }
    return "priced";
}

TEST(Sorting, TakesTheFirstRangeThatHoldsTheWeight) {
    const struct {
        double weight;
        double price;
    } cases[] = {{3, 1}, {20, 1}, {20.5, 2}, {50, 2}, {51, 3}, {100, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(Sorting(threeRanges(), 0, cis(c.weight)), c.price) << c.weight;
    EXPECT_EQ(Sorting(threeRanges(), 1, cis(50)), 20);
}

TEST(Sorting, ALaterRangeFiveTimesTheWeightOrMoreDoesNotQualify) {
    // With bounds 20 and 200, weight 41 takes 200 because 200 is below 5 × 41 = 205. Weight 40
    // meets 200 = 5 × 40, and weight 30 gives 200 above 150, so both are refused.
    const WeightScale gap{{{20, {1}}, {200, {2}}}, {}};
    EXPECT_EQ(Sorting(gap, 0, cis(41)), 2);
    EXPECT_EQ(refusal([&] { Sorting(gap, 0, cis(40)); }),
              "Стоимость не рассчитана: в шкале весов вида ПО 2 нет диапазона для веса 40.");
    EXPECT_EQ(refusal([&] { Sorting(gap, 0, cis(30)); }),
              "Стоимость не рассчитана: в шкале весов вида ПО 2 нет диапазона для веса 30.");
}

TEST(Sorting, AboveTheLastRangeAddsOneStepPriceForEachStartedStep) {
    // Beyond bound 2000, each step of 1000 adds P_Limit 5 for category 1, or P_Limitf 8 for
    // category 2, to the column 0 price of 10. So 2500 gives 10 + 5 = 15, 3500 gives 10 + 2 × 5 =
    // 20, and category 2 at 3500 gives 10 + 2 × 8 = 26. 3000.5 still counts as one step, while
    // 3002 counts as two.
    const WeightScale scale{{{500, {4, 6}}, {2000, {10, 12}}}, {.Limit = 1000, .P_Limit = 5, .P_Limitf = 8}};
    const struct {
        int category;
        double weight;
        double price;
    } cases[] = {{1, 2500, 15}, {1, 3000, 15}, {1, 3000.5, 15}, {1, 3002, 20}, {1, 3500, 20}, {2, 3500, 26}};
    for (const auto& c : cases) {
        RangeLookup lookup = farAbroad(7, 1, c.weight);
        lookup.category = c.category;
        EXPECT_EQ(Sorting(scale, 0, lookup), c.price) << c.category << " " << c.weight;
    }

    // Within the country (the express kind's scale) the step price follows the sender kind.
    RangeLookup domestic = farAbroad(5, 1, 3500);
    // Within the country, category 1 still takes P_Limitf for an organisation: 10 + 2 × 8 = 26. A
    // population sender takes P_Limit: 20.
    domestic.direction = codes::kDomestic;
    domestic.category = 1;
    EXPECT_EQ(Sorting(scale, 0, domestic), 26);
    domestic.senderKind = codes::kPopulation;
    EXPECT_EQ(Sorting(scale, 0, domestic), 20);
}

TEST(Sorting, NoOverLimitPriceWithoutAStepWeightOrForTheCis) {
    // Limit 0 means no step weight, so 2500, above bound 2000, is refused. Once a step is set, the
    // CIS still refuses any weight above its last bound.
    WeightScale scale{{{500, {4}}, {2000, {10}}}, {.Limit = 0, .P_Limit = 5}};
    EXPECT_EQ(refusal([&] { Sorting(scale, 0, farAbroad(7, 1, 2500)); }),
              "Стоимость не рассчитана: в доплатах не задан вес шага сверх последнего диапазона шкалы.");
    scale.charges.Limit = 1000;
    EXPECT_EQ(refusal([&] { Sorting(scale, 0, cis(2500)); }),
              "Стоимость не рассчитана: вес 2500 больше верхней границы шкалы СНГ (2000).");
    // LimitMass with -1 as its second argument gives the same refusal as a zero step weight.
    EXPECT_EQ(refusal([&] { LimitMass(5, -1, 2000, 2500); }),
              "Стоимость не рассчитана: в доплатах не задан вес шага сверх последнего диапазона шкалы.");
}

TEST(SngFilter, ChargesRegistrationAndTheDeclaredValueInTheRangeCase) {
    WeightScale scale = threeRanges();
    scale.charges = {.Order = 0.5, .Cena = 1.50, .P_cena = 0.02};
    // SngFilter's columns start at 1. Weight 30 takes range 50 at price 2, plus registration 0.5.
    // A declared value of 100 adds Cena 1.50 and 0.02 × 100 = 2.00. Column 2 starts from 20
    // instead.
    EXPECT_DOUBLE_EQ(SngFilter(scale, 1, cis(30)), 2 + 0.5);
    EXPECT_DOUBLE_EQ(SngFilter(scale, 1, cis(30, 100)), 2 + 0.5 + 1.50 + 2.00);
    EXPECT_DOUBLE_EQ(SngFilter(scale, 2, cis(30, 100)), 20 + 0.5 + 1.50 + 2.00);
}

TEST(SngFilter, OneRangePricesEveryWeightWithoutCharges) {
    // A single range prices any weight, even 5000 or 0, at its column price times the discount
    // factor, with no registration or value charges: 3 × 0.8 = 2.4 and 4 × 0.8 = 3.2.
    const WeightScale scale{{{20, {3, 4}}}, {.Order = 0.5, .Cena = 1.50, .P_cena = 0.02}};
    RangeLookup lookup = cis(5000, 100);
    lookup.discountFactor = 0.8;
    EXPECT_DOUBLE_EQ(SngFilter(scale, 1, lookup), 2.4);
    EXPECT_DOUBLE_EQ(SngFilter(scale, 2, lookup), 3.2);
    lookup.Mas = 0;
    EXPECT_DOUBLE_EQ(SngFilter(scale, 1, lookup), 2.4);
}

TEST(SngFilter, OnlyTheSimpleAndPriorityColumnsHavePrices) {
    // Column 3 and a scale with no ranges are each refused with their own message.
    EXPECT_EQ(
        refusal([&] { SngFilter(threeRanges(), 3, cis(30)); }),
        "Стоимость не рассчитана: категория ПО 3 не предусмотрена тарифами (1 — простое, 2 — приоритетное).");
    EXPECT_EQ(refusal([&] { SngFilter({}, 1, cis(30)); }),
              "Стоимость не рассчитана: нет шкалы весов для вида ПО 2.");
}

TEST(DzFilter, KindEightTakesTheColumnsOfTheCountryGroup) {
    // For kind 8, group g and column c take price number 2g − 2 + c: group 2, column 1 gives 3,
    // and group 3, column 2 gives 6. Kind 7 uses group 1's columns for any group, even 0, while
    // kind 8 refuses group 0.
    const WeightScale scale{{{20, {1, 2, 3, 4, 5, 6}}, {50, {11, 12, 13, 14, 15, 16}}}, {}};
    const struct {
        int kind;
        int group;
        int column;
        double price;
    } cases[] = {{8, 1, 1, 1}, {8, 1, 2, 2}, {8, 2, 1, 3}, {8, 2, 2, 4}, {8, 3, 1, 5},
                 {8, 3, 2, 6}, {7, 3, 1, 1}, {7, 3, 2, 2}, {7, 0, 1, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(DzFilter(scale, c.column, farAbroad(c.kind, c.group, 10)), c.price)
            << c.kind << " " << c.group << " " << c.column;
    EXPECT_EQ(refusal([&] { DzFilter(scale, 1, farAbroad(8, 0, 10)); }),
              "Стоимость не рассчитана: группа страны 0 не предусмотрена тарифами дальнего зарубежья.");

    // A scale of one range has group 1's prices for every group.
    const WeightScale oneRange{{{20, {1, 2, 3, 4, 5, 6}}}, {}};
    // With one range, group 3 takes group 1's column 2 price of 2, and group 0 is accepted.
    EXPECT_EQ(DzFilter(oneRange, 2, farAbroad(8, 3, 10)), 2);
    EXPECT_EQ(DzFilter(oneRange, 1, farAbroad(8, 0, 10)), 1);
}

TEST(ScalePrices, AreDiscountedToKopecksOrInTheLegacyPricingToTens) {
    const struct {
        Pricing pricing;
        double price;
        double discount;
        double expected;
    } cases[] = {
        {Pricing::Current, 0.25, 0.5, 0.13}, // an exact half kopeck rounds up
        {Pricing::Current, 2.05, 0.9, 1.85}, // 1.845 as written, not as the binary product falls
        {Pricing::Current, 1.234, 1, 1.23},
        {Pricing::Current, 12345.678, 1, 12345.68}, // kopecks kept above 10 000
        {Pricing::Current, 1234567.891, 1, 1234567.89},
        {Pricing::Legacy, 1234, 0.9, 1110},
        {Pricing::Legacy, 1250, 0.9, 1130},
    };
    for (const auto& c : cases) {
        // The one-range scale goes to SngFilter and the two-range scale to Sorting, and both must
        // round alike. Current rounds half up to kopecks: 0.25 × 0.5 = 0.125 gives 0.13, and 2.05
        // × 0.9 taken as 1.845 gives 1.85. Legacy rounds to tens: 1234 × 0.9 = 1110.6 gives 1110,
        // and 1250 × 0.9 = 1125 gives 1130.
        RangeLookup lookup = cis(5);
        lookup.pricing = c.pricing;
        lookup.discountFactor = c.discount;
        const WeightScale scale{{{20, {c.price}}}, {}};
        EXPECT_EQ(SngFilter(scale, 1, lookup), c.expected) << c.price << " x " << c.discount;
        const WeightScale ranges{{{20, {c.price}}, {50, {0}}}, {}};
        EXPECT_EQ(Sorting(ranges, 0, lookup), c.expected) << c.price << " x " << c.discount;
    }
}

} // namespace
