#pragma once

#include "tariffs/weight_ranges.h"

#include <optional>

// The postage of one postal item, from the tariff row of its list's kind, its
// weight, declared value, notice, category and fragile mark, the organisation's
// discount, budget and VAT status, and the destination. The pricing context of
// the session carries what one step leaves for the next.

// The fields of an item that the pricing reads.
struct PostalItem {
    double Mas = 0;  // weight
    double Cena = 0; // declared value
    int Strana = 0;  // 1: fragile ("Осторожно!")
    int Uved = 0;    // notice kind
    int Otpr = 0;    // category
    int N_tpo = 0;   // country group
    int Vruch = 0;   // 1: VIP item
    bool operator==(const PostalItem&) const = default;
};

// The procedure that prices a kind of item.
enum class Procedure {
    ZP,   // letters and small items
    PS,   // parcels
    ZK,   // fixed-price items
    SC,   // e-commerce items
    EMS,  // express items: not priced, the item keeps its postage
    None, // no pricing for the kind
};

// The dispatch table of the pricing variants.
Procedure procedureFor(Pricing pricing, int kind);

// One item to price, with what the pricing reads besides the session.
struct PricingRequest {
    Pricing pricing;
    const PricingTables& tables; // of the item's list
    const PostalItem& item;
    NoticeCharges notice; // the charges of the notice row current for the item
};

struct PricingResult {
    std::optional<double> Summa; // the new postage; none: the item keeps its own
    QString message;             // for the user when the kind has no pricing
};

// Item preparation: the item's category, fragile factor, notice kind (a notice of
// kind 5 on a VIP item is free under the VIP special contract) and country group
// go into the pricing context.
void InsEd(Session& session, const PricingTables& tables, const PostalItem& item);

// Prices a prepared item. The current pricing first takes the VAT rate, discount,
// budget status and notice charges into the context; the legacy pricing uses the
// discount and fragile factor the context holds. Throws PricingError when the
// tariffs define no price for the item; its postage must then stay as it is.
PricingResult JobRating(Session& session, const PricingRequest& request);

// The pricing procedures, each from the context JobRating has set up. Each leaves
// the tariff and VAT parts in the context and returns the item's postage.
double ZP(Session& session, const PricingRequest& request);
double PS(Session& session, const PricingRequest& request);
double ZK(Session& session, const PricingRequest& request);
double SC(Session& session, const PricingRequest& request);
