#pragma once

#include "core/errors.h"
#include "core/session.h"

#include <QHash>
#include <QVariant>
#include <array>
#include <optional>
#include <vector>

class Storage;

// The rows of the tariff tables and of the organisation that the postage of the
// items of one list is computed from, as plain values. They are read once per
// list, so that pricing a long list costs no query per item, and the pricing
// itself can be exercised without a store.

// The row of the list's kind of item in the tariff table in force (the public
// tariff, or the contract tariff, which has no population prices: they read 0).
struct TariffRow {
    double P_vpon = 0;    // base price, population
    double P_vponf = 0;   // base price, organisations; the fixed price of an item under contract
    double P_vponfb = 0;  // base price, budget organisations; 0: use P_vponf
    double P_order = 0;   // price of a weight step, population
    double P_step = 0;    // price of a weight step, organisations
    double M_po = 0;      // weight step
    double Insurance = 0; // percent of the declared value charged
    double Glass = 0;     // surcharge percent for fragile items
    double Nds = 0;       // VAT percent
    double P_par = 0;     // per-item fee
    double P_parF = 0;    // per-item fee of parcels, organisations
};

// One range of a weight scale: its upper weight bound and its prices. The CIS
// scale fills the first two prices (simple, priority); the far-abroad scale all
// six (simple and priority of country groups 1, 2 and 3).
struct WeightRange {
    double M_diap = 0;
    std::array<double, 6> prices{};
};

// The additional charges of a weight scale: registration, declared value, and
// the price of each step of weight above the last range.
struct ScaleCharges {
    double Order = 0;    // registration fee
    double Cena = 0;     // fixed fee for a declared value
    double P_cena = 0;   // charge per rouble of declared value
    double Limit = 0;    // weight of one step above the scale
    double P_Limit = 0;  // price of such a step, simple (population for the express kind)
    double P_Limitf = 0; // price of such a step, priority (organisations for the express kind)
};

// The weight ranges of a kind of item in ascending order of their bounds, and
// its charges (all 0 when the kind has no charges row).
struct WeightScale {
    std::vector<WeightRange> ranges;
    ScaleCharges charges;
};

// One range of the e-commerce scale.
struct EcomRange {
    double S_Remit = 0; // upper weight bound
    double Parcer = 0;  // price
};

// What the pricing reads of the sending organisation.
struct OrganisationTerms {
    double P_discount = 0; // discount percent
    int B_Firm = 0;        // 1: budget organisation
    int NdsTar = 0;        // non-zero: no VAT is added
};

// Everything the pricing of the items of one list reads besides the item and the session.
struct PricingTables {
    int kind = 0;                    // the list's kind of item
    int direction = 0;               // the list's direction: 1 Belarus, 2 CIS, 3 far abroad
    bool contract = false;           // priced from the contract tariff
    std::optional<TariffRow> tariff; // none when the tariff table has no row for the kind
    WeightScale sng;
    WeightScale dz;
    std::vector<EcomRange> ecom; // ascending bounds
    QHash<int, NoticeCharges> notices;
    OrganisationTerms organisation;

    // The charges of a notice kind; all 0 when there is no such notice.
    NoticeCharges notice(int noticeKind) const { return notices.value(noticeKind); }
};

// A stored number: an empty field reads 0, a number held as text the number it spells.
double storedNumber(const QVariant& value);

// Reads the pricing tables for a list of the given kind and direction; contract
// takes the tariff row from the contract tariff table (the typed-address window's
// pricing knows no contract tariff and always reads the public one). The
// organisation is the first organisation record (none: no discount, not a budget
// organisation, VAT charged).
PricingTables loadPricingTables(Storage& storage, int kind, int direction, bool contract);

// The price of an item cannot be found from the tariffs; the item keeps its postage.
class PricingError : public UserError {
public:
    explicit PricingError(const QString& reason)
        : UserError(QStringLiteral("Стоимость не рассчитана: %1.").arg(reason)) {}
};
