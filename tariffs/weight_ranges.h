#pragma once

#include "tariffs/pricing_tables.h"

// The weight-and-value prices of items to the CIS and far abroad, from the weight
// scales of their kind; the typed-address window's pricing also prices the express
// kind within the country from its CIS scale.

// The two pricing variants. They share their structure and differ in rounding
// and in a few charges.
enum class Pricing {
    Current, // the item entry window with the client base, and list recalculation: kopecks, VAT
    Legacy,  // the typed-address entry window: whole tens, no VAT, no per-item fee
};

// What a weight-range lookup reads of the item and of the pricing context.
struct RangeLookup {
    Pricing pricing = Pricing::Current;
    int kind = 0;
    int direction = 0;
    int category = 0;
    int senderKind = 0;
    int countryGroup = 0;
    double discountFactor = 1;
    double Mas = 0;  // weight
    double Cena = 0; // declared value
};

// The CIS price: column 1 the simple prices, 2 the priority ones. A scale of one
// range has one discounted price for every weight and no further charges;
// otherwise the price of the range that holds the weight (Sorting), plus the
// registration fee, plus the value charges when a value is declared.
double SngFilter(const WeightScale& sng, int column, const RangeLookup& lookup);

// The far-abroad price, as SngFilter. Kind 8 takes its range prices from the
// columns of the destination's country group; a scale of one range always has the
// prices of group 1.
double DzFilter(const WeightScale& dz, int column, const RangeLookup& lookup);

// The discounted price in field priceField (an index into WeightRange::prices) of
// the first range whose bound holds the weight. A range after the first is taken
// only when its bound is less than five times the weight, so a heavy range does
// not price a light item across a gap in the scale. Above the last range, its
// price plus the over-limit charge: per step of weight, by category abroad, by
// sender kind within the country; the CIS scale has no over-limit charge.
double Sorting(const WeightScale& scale, int priceField, const RangeLookup& lookup);

// The over-limit charge: stepPrice for each started step of stepWeight above
// lastBound, a remainder of at most a thousandth of a step not counting.
double LimitMass(double stepPrice, double stepWeight, double lastBound, double weight);
