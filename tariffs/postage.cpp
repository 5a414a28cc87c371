#include "tariffs/postage.h"

#include "core/codes.h"
#include "core/common.h"
#include "tariffs/tariff_messages.h"

#include <cmath>

namespace {

struct Dispatch {
    int firstKind;
    int lastKind;
    Procedure current;
    Procedure legacy;
};

constexpr Dispatch kDispatch[] = {
    {1, 3, Procedure::ZP, Procedure::ZP},     {4, 4, Procedure::PS, Procedure::ZP},
    {5, 5, Procedure::EMS, Procedure::ZP},    {6, 6, Procedure::PS, Procedure::ZP},
    {7, 8, Procedure::ZP, Procedure::ZP},     {9, 9, Procedure::ZK, Procedure::ZK},
    {18, 19, Procedure::PS, Procedure::None}, {47, 51, Procedure::SC, Procedure::None},
};

bool isCurrent(const PricingRequest& request) {
    return request.pricing == Pricing::Current;
}

void requireTariff(const PricingRequest& request) {
    if (!request.tables.tariff)
        throw PricingError(tariff_messages::noTariff(request.tables.kind));
}

const TariffRow& tariffRow(const PricingRequest& request) {
    requireTariff(request);
    return *request.tables.tariff;
}

double fragileFactor(const TariffRow& row, const PostalItem& item) {
    return item.Strana == 1 ? 1 + row.Glass / 100 : 1.0;
}

// The weight step and the weight must both be positive wherever the price grows with the weight.
// The domestic prices differ by sender kind: an item of neither kind has none (rather than a price of 0).
void requireSender(const Session& session) {
    if (session.senderKind != codes::kPopulation && session.senderKind != codes::kOrganisation)
        throw PricingError(QStringLiteral("не указан вид отправителя (население или организация)"));
}

void requireWeight(const TariffRow& row, const PricingRequest& request) {
    if (!(row.M_po > 0))
        throw PricingError(tariff_messages::noWeightStep(request.tables.kind));
    if (!(request.item.Mas > 0))
        throw PricingError(tariff_messages::kNoWeight);
}

double valueCharge(const TariffRow& row, const PostalItem& item) {
    return item.Cena / 100 * row.Insurance;
}

// The organisations' base price: the budget rate where the current pricing has one.
double organisationPrice(const Session& session, const PricingRequest& request, const TariffRow& row) {
    const bool budget =
        isCurrent(request) && session.pricing.budgetSender == codes::kBudgetOrganisation && row.P_vponfb != 0;
    return budget ? row.P_vponfb : row.P_vponf;
}

RangeLookup rangeLookup(const Session& session, const PricingRequest& request) {
    return {
        .pricing = request.pricing,
        .kind = request.tables.kind,
        .direction = request.tables.direction,
        .category = session.pricing.category,
        .senderKind = session.senderKind,
        .countryGroup = session.pricing.countryGroup,
        .discountFactor = session.discountFactor,
        .Mas = request.item.Mas,
        .Cena = request.item.Cena,
    };
}

// The weight-range price of an item abroad, from the CIS or the far-abroad scale
// in the column of the item's category.
double abroadPrice(const Session& session, const PricingRequest& request) {
    const RangeLookup lookup = rangeLookup(session, request);
    const int column = session.pricing.category;
    return request.tables.direction == codes::kCis ? SngFilter(request.tables.sng, column, lookup)
                                                   : DzFilter(request.tables.dz, column, lookup);
}

// The amount VAT is charged on: the tariff part rounded to kopecks, or for the
// fixed-price items the amount before that rounding.
enum class VatBase { TariffPart, Unrounded };

// Sets the tariff and VAT parts from the working amount t and returns the
// postage: kopecks plus VAT in the current pricing, whole tens in the legacy one.
double finish(Session& session, const PricingRequest& request, double t, VatBase base = VatBase::TariffPart) {
    PricingContext& context = session.pricing;
    if (!isCurrent(request)) {
        context.tariffPart = RoundTo10(t);
        context.vatPart = 0;
    } else {
        context.tariffPart = RoundToFraction(100, t);
        const double taxed = base == VatBase::TariffPart ? context.tariffPart : t;
        context.vatPart = RoundToFraction(100, VatAmount(session.senderKind, taxed, context.vatRate));
    }
    return context.tariffPart + context.vatPart;
}

bool byContract(const PricingRequest& request) {
    return isCurrent(request) && request.tables.contract;
}

// A contract item costs the contract price plus VAT as for an organisation,
// whatever its weight, value, notice or sender.
double contractPrice(Session& session, const PricingRequest& request) {
    PricingContext& context = session.pricing;
    context.tariffPart = RoundToFraction(100, tariffRow(request).P_vponf);
    context.vatPart =
        RoundToFraction(100, VatAmount(codes::kOrganisation, context.tariffPart, context.vatRate));
    return context.tariffPart + context.vatPart;
}

} // namespace

Procedure procedureFor(Pricing pricing, int kind) {
    for (const Dispatch& d : kDispatch)
        if (kind >= d.firstKind && kind <= d.lastKind)
            return pricing == Pricing::Current ? d.current : d.legacy;
    return Procedure::None;
}

void InsEd(Session& session, const PricingTables& tables, const PostalItem& item) {
    PricingContext& context = session.pricing;
    context.category = item.Otpr;
    context.fragileFactor = fragileFactor(tables.tariff.value_or(TariffRow{}), item);
    const bool freeNotice = session.vipContract && item.Uved == codes::kVipNotice && item.Vruch == 1;
    context.noticeKind = freeNotice ? 0 : item.Uved;
    context.countryGroup = item.N_tpo;
}

PricingResult JobRating(Session& session, const PricingRequest& request) {
    const PricingTables& tables = request.tables;
    if (isCurrent(request)) {
        PricingContext& context = session.pricing;
        const OrganisationTerms& organisation = tables.organisation;
        context.vatRate = organisation.NdsTar != 0 || !tables.tariff ? 0 : tables.tariff->Nds;
        session.discountFactor = (100 - organisation.P_discount) / 100;
        context.budgetSender = organisation.B_Firm;
        context.noticeCharges = context.noticeKind != 0 ? request.notice : NoticeCharges{};
    }
    const Procedure procedure = procedureFor(request.pricing, tables.kind);
    double summa = 0;
    switch (procedure) {
    case Procedure::EMS:
        return {};
    case Procedure::None:
        return {std::nullopt, tariff_messages::checkInput(tables.kind)};
    case Procedure::ZP:
        summa = ZP(session, request);
        break;
    case Procedure::PS:
        summa = PS(session, request);
        break;
    case Procedure::ZK:
        summa = ZK(session, request);
        break;
    case Procedure::SC:
        requireTariff(request); // its VAT rate applies
        summa = SC(session, request);
        break;
    }
    if (!std::isfinite(summa))
        throw PricingError(tariff_messages::kImpossibleValue);
    return {summa, {}};
}

double ZP(Session& session, const PricingRequest& request) {
    if (byContract(request))
        return contractPrice(session, request);
    const TariffRow& row = tariffRow(request);
    const PostalItem& item = request.item;
    const NoticeCharges& notice = request.notice;
    // The legacy pricing uses the fragile factor its item preparation left.
    if (isCurrent(request))
        session.pricing.fragileFactor = fragileFactor(row, item);
    const double fragile = session.pricing.fragileFactor;
    const double perItemFee = isCurrent(request) ? row.P_par : 0;
    const int sender = session.senderKind;
    double t = 0;
    switch (request.tables.direction) {
    case codes::kDomestic: {
        requireSender(session);
        const double domesticNotice = sender == codes::kPopulation ? notice.N_rbn : notice.N_rbf;
        if (!isCurrent(request) && request.tables.kind == codes::kExpressKind) {
            // The express kind's CIS scale serves as its domestic weight table, its
            // columns chosen by sender kind.
            t = SngFilter(request.tables.sng, sender, rangeLookup(session, request)) * fragile +
                domesticNotice;
            break;
        }
        requireWeight(row, request);
        const double steps = TruncAmount(item.Mas / row.M_po);
        const double stepPrice = sender == codes::kPopulation ? row.P_order : row.P_step;
        const double basePrice =
            sender == codes::kPopulation ? row.P_vpon : organisationPrice(session, request, row);
        t = (stepPrice * steps + basePrice + perItemFee) * fragile * session.discountFactor +
            (valueCharge(row, item) + domesticNotice);
        break;
    }
    case codes::kCis:
        t = perItemFee + abroadPrice(session, request) + notice.N_sng;
        break;
    case codes::kFarAbroad:
        t = perItemFee + abroadPrice(session, request) + notice.N_dz;
        break;
    }
    return finish(session, request, t);
}

double PS(Session& session, const PricingRequest& request) {
    if (byContract(request))
        return contractPrice(session, request);
    const TariffRow& row = tariffRow(request);
    const PostalItem& item = request.item;
    session.pricing.fragileFactor = fragileFactor(row, item);
    const int sender = session.senderKind;
    double t = 0;
    // Parcels are priced within the country only.
    if (request.tables.direction == codes::kDomestic) {
        requireSender(session);
        requireWeight(row, request);
        // With a declared value the weight counts in tens, otherwise in hundreds.
        const double weight = RoundToMultiple(item.Cena != 0 ? 10 : 100, item.Mas);
        const NoticeCharges& charges = session.pricing.noticeCharges;
        const bool population = sender == codes::kPopulation;
        const double price = population ? row.P_vpon : row.P_vponf;
        const double fee = population ? row.P_par : row.P_parF;
        t = (price * weight / row.M_po + fee) * session.pricing.fragileFactor * session.discountFactor +
            (valueCharge(row, item) + (population ? charges.N_rbn : charges.N_rbf));
    }
    return finish(session, request, t);
}

double ZK(Session& session, const PricingRequest& request) {
    if (byContract(request))
        return contractPrice(session, request);
    const TariffRow& row = tariffRow(request);
    const double perItemFee = isCurrent(request) ? row.P_par : 0;
    double t = 0;
    switch (request.tables.direction) {
    case codes::kDomestic:
        requireSender(session);
        if (session.senderKind == codes::kPopulation)
            t = (row.P_vpon + perItemFee) * session.discountFactor;
        else
            t = (organisationPrice(session, request, row) + perItemFee) * session.discountFactor;
        break;
    case codes::kCis:
    case codes::kFarAbroad:
        t = abroadPrice(session, request) + perItemFee;
        break;
    }
    return finish(session, request, t, VatBase::Unrounded);
}

double SC(Session& session, const PricingRequest& request) {
    const std::vector<EcomRange>& ranges = request.tables.ecom;
    if (ranges.empty())
        throw PricingError(tariff_messages::noEcommerceScale(request.tables.kind));
    // One range prices every weight; otherwise the first range that holds the
    // weight, and an item heavier than the last range is not charged.
    double t = 0;
    if (ranges.size() == 1) {
        t = ranges.front().Parcer;
    } else {
        for (const EcomRange& range : ranges) {
            if (range.S_Remit >= request.item.Mas) {
                t = range.Parcer;
                break;
            }
        }
    }
    return finish(session, request, t);
}
