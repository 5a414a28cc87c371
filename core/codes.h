#pragma once

// The codes that tables and windows share, by name. Every value is the one the
// stored tables hold, so these stay plain integers.
namespace codes {

// Direction of a list (List.N_po, Direction.N_direction).
constexpr int kDomestic = 1;
constexpr int kCis = 2;
constexpr int kFarAbroad = 3;

// Sender kind (Spo.Mkat).
constexpr int kPopulation = 1;
constexpr int kOrganisation = 2;

// Kinds of item (T_po.I_po, List.Pr) that the rules single out.
constexpr int kParcelKind = 4;      // parcels: domestic only
constexpr int kExpressKind = 5;     // express: never re-priced, domestic only
constexpr int kGroupPricedKind = 8; // far-abroad prices by country group
constexpr int kFixedPriceKind = 9;  // one price per item, whatever it weighs
constexpr int kFirstEcommerceKind = 47;
constexpr int kLastEcommerceKind = 51;

// Category of an item (Spo.Otpr, Category.N_category): the column of the foreign scales.
constexpr int kSimpleCategory = 1;
constexpr int kPriorityCategory = 2;

// Payment mode of a list (List.Oplata, the session's CurOplata).
constexpr int kNoPaymentMode = 0;
constexpr int kPaidByStamps = 1;
constexpr int kOfficialMail = 2;

// Notice kinds (Spo.Uved, Notice.Uved).
constexpr int kNoNotice = 0;
constexpr int kSimpleNotice = 1;
constexpr int kRegisteredNotice = 2; // opens the special marks
constexpr int kVipNotice = 5;        // the VIP client's notice; free under the VIP special contract

// Special marks (Spo.Pravit).
constexpr int kNoMark = 0;
constexpr int kCourtSummons = 1;
constexpr int kPersonalDelivery = 2;

// Item type (Spo.Tip): how the item came into its list.
constexpr int kEnteredItem = 2; // entered one by one in an item window

// Budget organisation switch (FIRM_N budget flag, the pricing's budgetSender).
constexpr int kBudgetOrganisation = 1;

// What the list and item commands are doing (the session's ListMode).
constexpr int kBrowsing = 0;
constexpr int kAdding = 1;
constexpr int kEditing = 2;

// Switches stored as 0/1 (organisation settings, list flags, item flags).
constexpr int kOff = 0;
constexpr int kOn = 1;

} // namespace codes
