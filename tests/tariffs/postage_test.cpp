/*
 * Tests single-item pricing. A Scenario bundles one item with its list's tariff tables, notice
 * charges and session; price() runs InsEd to load the item into the session, then has JobRating
 * price it. Base scenarios are built by small functions, and each parameterised case applies one
 * change before comparing the total. Further tests check which procedure procedureFor picks for
 * each kind in each Pricing variant, what JobRating leaves in the session, how InsEd takes the
 * item's values, and the reasons PricingError gives for refusals. Expected sums are worked figures
 * rounded to cents, or to tens in the legacy variant.
 */
#include "core/codes.h"
#include "tariffs/postage.h"
#include "tariffs/tariff_messages.h"

#include <gtest/gtest.h>

namespace {

// One item to price, with its list's tariffs and the session it is priced in.
struct Scenario {
    Pricing pricing = Pricing::Current;
    Session session;
    PricingTables tables;
    PostalItem item;
    NoticeCharges notice; // the notice row current for the item

    // InsEd runs first. The preparation test below shows that InsEd is what sets the session's
    // category, notice kind and fragile factor from the item.
    PricingResult price() {
        InsEd(session, tables, item);
        return JobRating(session, {pricing, tables, item, notice});
    }
};

// A letter within the country from an organisation with 20 % discount, VAT 20 %.
Scenario letter() {
    // P_discount 20 is the 0.8 factor that the worked figures multiply by; PostageContext checks
    // discountFactor 0.8. Mas 45 over M_po 20 gives 2.25 steps, of which 2 are charged.
    Scenario s;
    s.tables.kind = 1;
    s.tables.direction = codes::kDomestic;
    s.tables.tariff = TariffRow{.P_vpon = 1.00,
                                .P_vponf = 1.20,
                                .P_order = 0.25,
                                .P_step = 0.30,
                                .M_po = 20,
                                .Insurance = 3,
                                .Nds = 20,
                                .P_par = 0.05};
    s.tables.organisation.P_discount = 20;
    s.session.senderKind = codes::kOrganisation;
    s.item = {.Mas = 45, .Uved = 2, .Otpr = 1, .N_tpo = 1};
    s.notice = {.N_rbn = 0.40, .N_rbf = 0.51, .N_sng = 0.60, .N_dz = 0.70};
    return s;
}

// A parcel within the country from a private sender: 10 per 1000 weight units, no discount.
Scenario parcel() {
    // A parcel is priced per M_po 1000 after the weight is rounded up: 1234 becomes 1240 with a
    // declared value and 1300 without. Then 1240 x 10 / 1000 = 12.40.
    Scenario s = letter();
    s.tables.kind = codes::kParcelKind;
    s.tables.tariff = TariffRow{.P_vpon = 10, .P_vponf = 20, .M_po = 1000, .Nds = 20, .P_parF = 1};
    s.tables.organisation.P_discount = 0;
    s.session.senderKind = codes::kPopulation;
    s.item = {.Mas = 1234, .Cena = 50, .Uved = 0};
    return s;
}

// A fixed-price item within the country from an organisation, no discount.
Scenario fixedPrice() {
    Scenario s = letter();
    s.tables.kind = codes::kFixedPriceKind;
    // A fixed price has no weight steps: 10 + 0.005 = 10.005 for an organisation. The notice
    // inherited from letter() is still set, but as the totals show, it adds nothing.
    s.tables.tariff = TariffRow{.P_vpon = 5, .P_vponf = 10, .Nds = 20, .P_par = 0.005};
    s.tables.organisation.P_discount = 0;
    return s;
}

// An e-commerce item from an organisation: no discount applies, VAT does.
Scenario ecommerce() {
    Scenario s = letter();
    s.tables.kind = codes::kFirstEcommerceKind;
    // Ranges are upper weight bounds in ascending order. For the inherited Mas 45, the bound 100
    // applies.
    s.tables.ecom = {{100, 2.00}, {500, 3.00}, {1000, 4.00}};
    return s;
}

// A letter of the typed-address window: its own discount factor of 1, whole tens.
Scenario legacyLetter() {
    Scenario s = letter();
    s.pricing = Pricing::Legacy;
    // Legacy totals round to tens: 12 345 gives 12 350, 12 344.9 gives 12 340, and 0.5 x 12 345 =
    // 6 172.5 gives 6 170.
    s.tables.tariff =
        TariffRow{.P_vpon = 12345, .P_vponf = 1000, .P_vponfb = 500, .M_po = 20, .Nds = 20, .P_par = 100};
    s.tables.organisation = {.P_discount = 20, .B_Firm = 1};
    s.session.senderKind = codes::kPopulation;
    s.item = {.Mas = 20};
    s.notice = {};
    return s;
}

struct PriceCase {
    const char* what;
    Scenario (*scenario)();
    void (*change)(Scenario&);
    double summa;
};

// Lets gtest print a case by its description in failure output.
void PrintTo(const PriceCase& c, std::ostream* os) {
    *os << c.what;
}

class Postage : public ::testing::TestWithParam<PriceCase> {};

TEST_P(Postage, PricesTheItem) {
    const PriceCase& c = GetParam();
    Scenario s = c.scenario();
    c.change(s);
    const PricingResult result = s.price();
    ASSERT_TRUE(result.Summa.has_value());
    EXPECT_NEAR(*result.Summa, c.summa, 1e-9);
    EXPECT_TRUE(result.message.isEmpty());
}

const PriceCase kCurrentPricing[] = {
    {"worked example: (0.30 x 2 + 1.20 + 0.05) x 0.8 + 0.51 = 1.99, VAT 0.398", letter, [](Scenario&) {},
     2.39},
    {"population, one weight step: no step charged", letter,
     [](Scenario& s) {
         // For a private sender, each charged step costs P_order 0.25, or 0.20 after the discount:
         // 1.24 with no step, 1.44 with one, 1.64 with two.
         s.session.senderKind = codes::kPopulation;
         s.item.Mas = 20;
     },
     1.24},
    {"population, exactly two steps: one step charged", letter,
     [](Scenario& s) {
         s.session.senderKind = codes::kPopulation;
         s.item.Mas = 40;
     },
     1.44},
    {"population, 2.0005 steps: a thousandth of a step does not count", letter,
     [](Scenario& s) {
         s.session.senderKind = codes::kPopulation;
         s.item.Mas = 40.01;
     },
     1.44},
    {"population, 2.05 steps: two steps charged, no VAT", letter,
     [](Scenario& s) {
         s.session.senderKind = codes::kPopulation;
         s.item.Mas = 41;
     },
     1.64},
    {"budget organisation: budget rate", letter,
     [](Scenario& s) {
         // With the budget rate 1.00 in place of 1.20: (0.60 + 1.00 + 0.05) x 0.8 + 0.51 = 1.83,
         // VAT 0.37, total 2.20.
         s.tables.organisation.B_Firm = 1;
         s.tables.tariff->P_vponfb = 1.00;
     },
     2.20},
    {"budget organisation without a budget rate: organisations' price", letter,
     [](Scenario& s) { s.tables.organisation.B_Firm = 1; }, 2.39},
    {"NdsTar: no VAT", letter, [](Scenario& s) { s.tables.organisation.NdsTar = 1; }, 1.99},
    {"contract: the contract price plus VAT", letter,
     [](Scenario& s) {
         s.tables.contract = true;
         // 3.333 x 1.2 = 3.9996, which rounds to 4.00.
         s.tables.tariff = TariffRow{.P_vponf = 3.333, .Nds = 20};
     },
     4.00},
    {"contract: weight, value, notice, fragile mark and sender kind play no part", letter,
     [](Scenario& s) {
         s.tables.contract = true;
         s.tables.tariff = TariffRow{.P_vponf = 3.333, .Glass = 50, .Nds = 20};
         s.session.senderKind = codes::kPopulation;
         s.item = {.Mas = 5000, .Cena = 100, .Strana = 1, .Uved = 2};
     },
     4.00},
    {"fragile, Glass 50: postage x 1.5, value charge and notice untouched", letter,
     [](Scenario& s) {
         // With factor 1.5, the discounted postage of 1.00 becomes 1.50. With notice 0.51 and
         // value charge 3.00, the tariff part goes from 4.51 to 5.01 and VAT from 0.90 to 1.00.
         s.tables.tariff->Glass = 50;
         s.item = {.Mas = 20, .Cena = 100, .Strana = 1, .Uved = 2};
     },
     6.01},
    {"fragile, Glass 0: x 1 exactly", letter,
     [](Scenario& s) { s.item = {.Mas = 20, .Cena = 100, .Strana = 1, .Uved = 2}; }, 5.41},
    {"not fragile, Glass 50: no surcharge", letter,
     [](Scenario& s) {
         s.tables.tariff->Glass = 50;
         s.item = {.Mas = 20, .Cena = 100, .Uved = 2};
     },
     5.41},
    {"CIS letter: per-item fee + discounted scale price + CIS notice", letter,
     [](Scenario& s) {
         s.tables.kind = 2;
         s.tables.direction = codes::kCis;
         // Otpr 1 takes the first scale price: 5.00 x 0.8 + 0.05 + 0.60 = 4.65, VAT 0.93, total
         // 5.58.
         s.tables.sng.ranges = {{.M_diap = 2000, .prices = {5.00, 7.00}}};
     },
     5.58},
    {"far-abroad letter, priority: per-item fee + scale price + far-abroad notice", letter,
     [](Scenario& s) {
         s.tables.kind = 7;
         s.tables.direction = codes::kFarAbroad;
         s.tables.dz.ranges = {{.M_diap = 2000, .prices = {5.00, 7.00}}};
         // Otpr 2 takes the second price: 7.00 x 0.8 + 0.05 + 0.70 = 6.35, VAT 1.27, total 7.62.
         s.item.Otpr = 2;
     },
     7.62},
    {"parcel 1234 with a declared value: weight 1240", parcel, [](Scenario&) {}, 12.40},
    {"parcel 1234 without a declared value: weight 1300", parcel, [](Scenario& s) { s.item.Cena = 0; },
     13.00},
    {"parcel 1200 with a declared value: weight 1200", parcel, [](Scenario& s) { s.item.Mas = 1200; }, 12.00},
    {"parcel 1200 without a declared value: weight 1200", parcel,
     [](Scenario& s) {
         s.item.Mas = 1200;
         s.item.Cena = 0;
     },
     12.00},
    {"parcel with a notice: the notice charge is added", parcel, [](Scenario& s) { s.item.Uved = 2; }, 12.80},
    {"parcel of an organisation: organisations' price and fee, VAT", parcel,
     [](Scenario& s) {
         // The weight is 1300 without a value, so 1300 x 20 / 1000 = 26, plus fee P_parF 1 gives
         // 27, VAT 5.40, total 32.40.
         s.session.senderKind = codes::kOrganisation;
         s.item.Cena = 0;
     },
     32.40},
    {"parcel to the CIS: not priced, 0", parcel, [](Scenario& s) { s.tables.direction = codes::kCis; }, 0},
    {"fixed price: t = 10.005, tariff part 10.01, VAT from 10.005 is 2.00", fixedPrice, [](Scenario&) {},
     12.01},
    {"fixed price: VAT 10 % from t = 10.045 is 1.00, not 1.01 from the tariff part 10.05", fixedPrice,
     [](Scenario& s) {
         // t = 10.04 + 0.005 = 10.045. The tariff part rounds to 10.05, but VAT is taken from the
         // unrounded t: 1.0045, which rounds to 1.00.
         s.tables.tariff->P_vponf = 10.04;
         s.tables.tariff->Nds = 10;
     },
     11.05},
    {"fixed price, budget rate", fixedPrice,
     [](Scenario& s) {
         // 8 + 0.005 = 8.005 gives a tariff part of 8.01 and VAT of 1.60.
         s.tables.organisation.B_Firm = 1;
         s.tables.tariff->P_vponfb = 8;
     },
     9.61},
    {"fixed price, population: no VAT", fixedPrice,
     [](Scenario& s) { s.session.senderKind = codes::kPopulation; }, 5.01},
    {"e-commerce, one range: its price for every weight, no discount", ecommerce,
     [](Scenario& s) {
         // With a single range, its price 4.00 applies even at weight 2000, above its bound of
         // 500. With VAT 20 % that is 4.80.
         s.tables.ecom = {{500, 4.00}};
         s.item.Mas = 2000;
     },
     4.80},
    {"e-commerce, ranges: the first range that holds the weight", ecommerce,
     [](Scenario& s) { s.item.Mas = 300; }, 3.60},
    {"e-commerce, weight on the last bound", ecommerce, [](Scenario& s) { s.item.Mas = 1000; }, 4.80},
    {"e-commerce, heavier than the last bound: 0", ecommerce, [](Scenario& s) { s.item.Mas = 1001; }, 0},
};
INSTANTIATE_TEST_SUITE_P(Current, Postage, ::testing::ValuesIn(kCurrentPricing));

const PriceCase kLegacyPricing[] = {
    {"t = 12 345: 12 350; no per-item fee, the organisation's discount is not read", legacyLetter,
     [](Scenario&) {}, 12350},
    {"t = 12 344.9: 12 340", legacyLetter, [](Scenario& s) { s.tables.tariff->P_vpon = 12344.9; }, 12340},
    {"organisation: organisations' price, no budget rate, no fee, no VAT", legacyLetter,
     [](Scenario& s) { s.session.senderKind = codes::kOrganisation; }, 1000},
    {"the context's discount factor applies", legacyLetter,
     [](Scenario& s) { s.session.discountFactor = 0.5; }, 6170},
    {"parcel kind: priced as a letter", legacyLetter, [](Scenario& s) { s.tables.kind = codes::kParcelKind; },
     12350},
    {"express kind within the country: CIS scale, column by sender kind, plus notice", legacyLetter,
     [](Scenario& s) {
         // Under Legacy an express item uses the CIS scale: the organisation's column 150 plus
         // notice N_rbf 7 gives 157, rounded to 160.
         s.tables.kind = codes::kExpressKind;
         s.tables.sng.ranges = {{.M_diap = 1000, .prices = {100, 150}}};
         s.session.senderKind = codes::kOrganisation;
         s.notice.N_rbf = 7;
     },
     160},
    {"fixed price: discounted price in tens, no fee", legacyLetter,
     [](Scenario& s) {
         // 130 x 0.5 = 65, which rounds up to 70.
         s.tables.kind = codes::kFixedPriceKind;
         s.tables.tariff->P_vpon = 130;
         s.session.discountFactor = 0.5;
     },
     70},
};
INSTANTIATE_TEST_SUITE_P(Legacy, Postage, ::testing::ValuesIn(kLegacyPricing));

TEST(PostageDispatch, EachVariantHasItsProcedureForEachKind) {
    using enum Procedure;
    const struct {
        int kind;
        Procedure current;
        Procedure legacy;
    } table[] = {{1, ZP, ZP},    {3, ZP, ZP},    {4, PS, ZP},    {5, EMS, ZP},     {6, PS, ZP},
                 {7, ZP, ZP},    {8, ZP, ZP},    {9, ZK, ZK},    {10, None, None}, {18, PS, None},
                 {19, PS, None}, {47, SC, None}, {51, SC, None}, {52, None, None}, {0, None, None}};
    // Kinds 0 and 52 have no procedure in either variant; kinds 18, 19, 47 and 51 have one only in
    // the current variant.
    for (const auto& row : table) {
        EXPECT_EQ(procedureFor(Pricing::Current, row.kind), row.current) << row.kind;
        EXPECT_EQ(procedureFor(Pricing::Legacy, row.kind), row.legacy) << row.kind;
    }
}

// There are two kinds of unpriced result. Kind 10, and an e-commerce kind under Legacy, return no
// Summa and a checkInput message. The express kind under current pricing returns no Summa and no
// message.
TEST(PostageDispatch, KindsWithoutPricingLeaveThePostageWithTheirMessage) {
    Scenario s = letter();
    s.tables.kind = 10;
    PricingResult result = s.price();
    EXPECT_FALSE(result.Summa);
    EXPECT_EQ(result.message, tariff_messages::checkInput(10));

    s = legacyLetter();
    s.tables.kind = codes::kFirstEcommerceKind;
    result = s.price();
    EXPECT_FALSE(result.Summa);
    EXPECT_EQ(result.message, tariff_messages::checkInput(codes::kFirstEcommerceKind));

    s = letter();
    s.tables.kind = codes::kExpressKind;
    result = s.price();
    EXPECT_FALSE(result.Summa);
    EXPECT_TRUE(result.message.isEmpty());
}

TEST(PostageContext, LeavesTheTariffAndVatPartsAndTheOrganisationsTerms) {
    Scenario s = letter();
    s.tables.organisation.B_Firm = 1;
    s.price();
    // JobRating leaves the tariff part 1.99 and the VAT 0.40 (0.398 rounded) in the session, along
    // with the VAT rate, the budget flag, the discount factor and the notice row.
    EXPECT_NEAR(s.session.pricing.tariffPart, 1.99, 1e-9);
    EXPECT_NEAR(s.session.pricing.vatPart, 0.40, 1e-9);
    EXPECT_EQ(s.session.pricing.vatRate, 20);
    EXPECT_EQ(s.session.pricing.budgetSender, 1);
    EXPECT_EQ(s.session.discountFactor, 0.8);
    EXPECT_EQ(s.session.pricing.noticeCharges.N_rbf, 0.51);

    // The typed-address window prices with the discount the last current pricing left.
    Scenario legacy = legacyLetter();
    // The legacy scenario receives the session the current pricing left behind, so its
    // discountFactor is 0.8, and 1000 x 0.8 = 800.
    legacy.session = s.session;
    legacy.session.senderKind = codes::kPopulation;
    legacy.tables.tariff->P_vpon = 1000;
    EXPECT_EQ(legacy.price().Summa, 800);
}

TEST(PostageContext, PreparationTakesTheItemsValuesAndFreesVipNotices) {
    Scenario s = letter();
    s.tables.tariff->Glass = 50;
    // Glass 50 with Strana 1 gives fragileFactor 1.5. The later item without Strana resets it to
    // 1.0.
    s.item = {.Strana = 1, .Uved = 5, .Otpr = 2, .N_tpo = 3, .Vruch = 1};
    InsEd(s.session, s.tables, s.item);
    EXPECT_EQ(s.session.pricing.category, 2);
    EXPECT_EQ(s.session.pricing.countryGroup, 3);
    EXPECT_EQ(s.session.pricing.fragileFactor, 1.5);
    EXPECT_EQ(s.session.pricing.noticeKind, 5);

    // Under the VIP contract, notice kind 5 with Vruch 1 becomes 0. Without Vruch, or with notice
    // kind 2, the item's own notice kind is kept.
    s.session.vipContract = true;
    InsEd(s.session, s.tables, s.item);
    EXPECT_EQ(s.session.pricing.noticeKind, 0);
    s.item.Vruch = 0;
    InsEd(s.session, s.tables, s.item);
    EXPECT_EQ(s.session.pricing.noticeKind, 5);
    s.item = {.Uved = 2, .Vruch = 1};
    InsEd(s.session, s.tables, s.item);
    EXPECT_EQ(s.session.pricing.noticeKind, 2);
    EXPECT_EQ(s.session.pricing.fragileFactor, 1.0);
}

struct ErrorCase {
    const char* what;
    Scenario (*scenario)();
    void (*change)(Scenario&);
    const char* reason;
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.what;
}

class PostageRefused : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(PostageRefused, ProducesNoPriceAndSaysWhy) {
    const ErrorCase& c = GetParam();
    Scenario s = c.scenario();
    c.change(s);
    // Each refusal must throw a PricingError whose message starts with the common prefix and
    // contains the case's reason.
    try {
        s.price();
        FAIL() << "priced";
    } catch (const PricingError& e) {
        EXPECT_TRUE(e.message().startsWith("Стоимость не рассчитана: ")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.reason))) << e.message().toStdString();
    }
}

const ErrorCase kRefusals[] = {
    {"no tariff row for the kind", letter, [](Scenario& s) { s.tables.tariff.reset(); },
     "нет тарифа для вида ПО 1"},
    {"e-commerce without a tariff row: its VAT rate is unknown", ecommerce,
     [](Scenario& s) { s.tables.tariff.reset(); }, "нет тарифа для вида ПО 47"},
    {"zero weight step", letter, [](Scenario& s) { s.tables.tariff->M_po = 0; }, "не задан весовой шаг"},
    {"zero weight step of a parcel", parcel, [](Scenario& s) { s.tables.tariff->M_po = 0; },
     "не задан весовой шаг"},
    {"no weight", letter, [](Scenario& s) { s.item.Mas = 0; }, "не указан вес ПО"},
    {"negative weight of a parcel", parcel, [](Scenario& s) { s.item.Mas = -5; }, "не указан вес ПО"},
    {"a price that is not a number", letter,
     [](Scenario& s) { s.tables.tariff->P_vponf = std::numeric_limits<double>::infinity(); },
     "недопустимое значение"},
    {"CIS item heavier than the last bound", letter,
     [](Scenario& s) {
         s.tables.kind = 2;
         s.tables.direction = codes::kCis;
         s.tables.sng.ranges = {{.M_diap = 20, .prices = {1, 2}}, {.M_diap = 50, .prices = {3, 4}}};
         // With bounds 20 and 50, weight 51 lies past the last range. The message quotes both the
         // weight and the bound.
         s.item.Mas = 51;
     },
     "вес 51 больше верхней границы шкалы СНГ (50)"},
    {"CIS item of a category without prices", letter,
     [](Scenario& s) {
         s.tables.kind = 2;
         s.tables.direction = codes::kCis;
         s.tables.sng.ranges = {{.M_diap = 20, .prices = {1, 2}}};
         // Otpr 0 selects no price in the scale, so the item is refused by its category.
         s.item.Otpr = 0;
     },
     "категория ПО 0"},
    {"far-abroad item without a scale", letter,
     [](Scenario& s) {
         s.tables.kind = 7;
         s.tables.direction = codes::kFarAbroad;
     },
     "нет шкалы весов для вида ПО 7"},
    {"e-commerce kind without a scale", ecommerce, [](Scenario& s) { s.tables.ecom.clear(); },
     "нет шкалы E-commerce для вида ПО 47"},
    {"legacy fixed price to the CIS heavier than the last bound", legacyLetter,
     [](Scenario& s) {
         s.tables.kind = codes::kFixedPriceKind;
         s.tables.direction = codes::kCis;
         s.tables.sng.ranges = {{.M_diap = 20, .prices = {1, 2}}, {.M_diap = 50, .prices = {3, 4}}};
         // Under Legacy, a fixed-price item to the CIS is checked against the CIS scale, so weight
         // 60 above the bound 50 is refused.
         s.item = {.Mas = 60, .Otpr = 1};
     },
     "больше верхней границы шкалы СНГ"},
};
INSTANTIATE_TEST_SUITE_P(Refusals, PostageRefused, ::testing::ValuesIn(kRefusals));

} // namespace
