/*
 * Works out range prices from a kind's weight scale. SngFilter and DzFilter check the column and
 * the scale, return the single discounted price of a one-range scale, and otherwise go through
 * rangePrice, which calls Sorting for the range price and adds the charges. Sorting turns to
 * LimitMass above the last range. Every failure throws PricingError with a tariff_messages reason.
 */
#include "tariffs/weight_ranges.h"

#include "core/codes.h"
#include "core/common.h"
#include "core/number_text.h"
#include "tariffs/tariff_messages.h"

namespace {

// The kind of item whose far-abroad prices depend on the country group.
// A range after the first is not taken for a weight this many times below its bound.
constexpr double kRangeSpan = 5;

// A scale price after discount: to kopecks as its two-decimal text reads, or in
// the legacy pricing to whole tens.
double discountedPrice(double price, const RangeLookup& lookup) {
    const double discounted = price * lookup.discountFactor;
    return lookup.pricing == Pricing::Legacy ? RoundTo10(discounted)
                                             : SafeStrToFloat(fixedNumberText(discounted));
}

void requireColumn(int column) {
    // Only columns 1 and 2 pass, so prices[column - 1] indexes 0 or 1.
    if (column != 1 && column != 2)
        throw PricingError(tariff_messages::unknownCategory(column));
}

void requireRanges(const WeightScale& scale, const RangeLookup& lookup) {
    if (scale.ranges.empty())
        throw PricingError(tariff_messages::noWeightScale(lookup.kind));
}

// The range case of both lookups: the range price, registration and value charges.
double rangePrice(const WeightScale& scale, int priceField, const RangeLookup& lookup) {
    double price = Sorting(scale, priceField, lookup) + scale.charges.Order;
    if (lookup.Cena != 0)
        price += scale.charges.Cena + lookup.Cena * scale.charges.P_cena;
    return price;
}

} // namespace

double SngFilter(const WeightScale& sng, int column, const RangeLookup& lookup) {
    requireColumn(column);
    requireRanges(sng, lookup);
    // A one-range scale skips Sorting, so even a missing weight is priced here.
    if (sng.ranges.size() == 1)
        return discountedPrice(sng.ranges.front().prices[column - 1], lookup);
    return rangePrice(sng, column - 1, lookup);
}

double DzFilter(const WeightScale& dz, int column, const RangeLookup& lookup) {
    requireColumn(column);
    requireRanges(dz, lookup);
    if (dz.ranges.size() == 1)
        return discountedPrice(dz.ranges.front().prices[column - 1], lookup);
    int group = 1;
    if (lookup.kind == codes::kGroupPricedKind && lookup.countryGroup != 1) {
        if (lookup.countryGroup != 2 && lookup.countryGroup != 3)
            throw PricingError(tariff_messages::unknownCountryGroup(lookup.countryGroup));
        group = lookup.countryGroup;
    }
    // Each group has a simple and a priority column: group 3 with column 2 reads index (3 - 1) * 2
    // + 1 = 5.
    return rangePrice(dz, (group - 1) * 2 + column - 1, lookup);
}

double Sorting(const WeightScale& scale, int priceField, const RangeLookup& lookup) {
    requireRanges(scale, lookup);
    const double weight = lookup.Mas;
    if (!(weight > 0))
        throw PricingError(tariff_messages::kNoWeight);
    const WeightRange& last = scale.ranges.back();
    if (last.M_diap >= weight) {
        for (size_t k = 0; k < scale.ranges.size(); ++k) {
            // With bounds 0.1, 0.5 and 2 and a weight of 0.3, range 0 gives 0.33 and is skipped,
            // and range 1 gives 1.67 and is taken. With bounds 0.1 and 2 and a weight of 0.15,
            // range 1 gives 13.3, which is not under 5, so no range fits and noWeightRange is
            // thrown.
            const double span = scale.ranges[k].M_diap / weight;
            if (span < 1)
                continue;
            if (k == 0 || span < kRangeSpan)
                return discountedPrice(scale.ranges[k].prices[priceField], lookup);
            break;
        }
        throw PricingError(tariff_messages::noWeightRange(lookup.kind, generalNumberText(weight)));
    }
    if (lookup.direction == codes::kCis)
        throw PricingError(
            tariff_messages::overCisScale(generalNumberText(weight), generalNumberText(last.M_diap)));
    // Above the last bound, the item's category picks the step price abroad and the sender kind
    // picks it within the country; 1 selects P_Limit and 2 selects P_Limitf.
    const int stepColumn = lookup.direction == codes::kFarAbroad ? lookup.category : lookup.senderKind;
    requireColumn(stepColumn);
    const double stepPrice = stepColumn == 1 ? scale.charges.P_Limit : scale.charges.P_Limitf;
    return discountedPrice(last.prices[priceField], lookup) +
           LimitMass(stepPrice, scale.charges.Limit, last.M_diap, weight);
}

double LimitMass(double stepPrice, double stepWeight, double lastBound, double weight) {
    if (!(stepWeight > 0))
        throw PricingError(tariff_messages::kNoStepWeight);
    return stepPrice * (TruncAmount((weight - lastBound) / stepWeight) + 1);
}
