/*
 * Reads, once per list, everything the pricing needs from the tariff tables and the organisation
 * record into a PricingTables of plain values. loadPricingTables drives it: it fills the tariff
 * row, the CIS and far-abroad weight scales, the e-commerce ranges, the notice charges and the
 * organisation terms, each from its own query run with the list's kind. Every stored value passes
 * through storedNumber, so a missing row or an empty field reads as 0 rather than failing. The
 * result holds no link back to the store.
 */
#include "tariffs/pricing_tables.h"

#include "core/common.h"
#include "core/storage.h"
#include "lists/list_commands.h"

#include <QSqlQuery>

double storedNumber(const QVariant& value) {
    if (value.typeId() == QMetaType::QString)
        return SafeStrToFloat(value.toString());
    return value.isNull() ? 0 : value.toDouble();
}

namespace {

// Takes the first stored row of the kind by rowid. Returns nullopt when there is none, so the
// caller can tell a missing row from a row of zeros.
std::optional<TariffRow> loadTariffRow(Storage& storage, int kind, bool contract) {
    // The contract tariff has no population prices; they read 0.
    const QString sql =
        contract
            ? "SELECT NULL, P_vponf, P_vponfb, NULL, P_step, M_po, Insurance, Glass, Nds, P_par, P_Parf "
              "FROM Tarify.Vpo_d WHERE Npp_vpo = ? ORDER BY rowid LIMIT 1"
            : "SELECT P_vpon, P_vponf, P_vponfb, P_order, P_step, M_po, Insurance, Glass, Nds, P_par, P_parF "
              "FROM Tarify.Vpo WHERE Npp_vpo = ? ORDER BY rowid LIMIT 1";
    // The contract query selects NULL in place of P_vpon and P_order, which storedNumber turns
    // into 0.
    QSqlQuery q = storage.exec(sql, {kind});
    if (!q.next())
        return std::nullopt;
    TariffRow row;
    // The order of these pointers must match the column order of both SELECTs, because column k is
    // written to the k-th field.
    double* fields[] = {&row.P_vpon,    &row.P_vponf, &row.P_vponfb, &row.P_order, &row.P_step, &row.M_po,
                        &row.Insurance, &row.Glass,   &row.Nds,      &row.P_par,   &row.P_parF};
    for (int k = 0; k < std::ssize(fields); ++k)
        *fields[k] = storedNumber(q.value(k));
    return row;
}

// The ranges of a scale in ascending order of their bounds: the lookups walk them
// from the lightest up, whatever order the rows were loaded in.
WeightScale loadScale(Storage& storage, const QString& rangesSql, int priceCount, const QString& chargesSql,
                      int kind) {
    // The bound order comes from the callers' SQL (ORDER BY M_diap, rowid); the rows are kept
    // exactly as they arrive.
    WeightScale scale;
    QSqlQuery ranges = storage.exec(rangesSql, {kind});
    while (ranges.next()) {
        WeightRange range;
        range.M_diap = storedNumber(ranges.value(0));
        // Column 0 is the bound and prices start at column 1. The CIS scale passes 2 and the
        // far-abroad scale 6, so unused entries of prices stay 0.
        for (int k = 0; k < priceCount; ++k)
            range.prices[k] = storedNumber(ranges.value(k + 1));
        scale.ranges.push_back(range);
    }
    QSqlQuery charges = storage.exec(chargesSql, {kind});
    // Only the first charges row counts. Without one, every charge stays 0.
    if (charges.next()) {
        ScaleCharges& c = scale.charges;
        double* fields[] = {&c.Order, &c.Cena, &c.P_cena, &c.Limit, &c.P_Limit, &c.P_Limitf};
        for (int k = 0; k < std::ssize(fields); ++k)
            *fields[k] = storedNumber(charges.value(k));
    }
    return scale;
}

} // namespace

PricingTables loadPricingTables(Storage& storage, int kind, int direction, bool contract) {
    PricingTables tables;
    tables.kind = kind;
    tables.direction = direction;
    tables.contract = contract;
    tables.tariff = loadTariffRow(storage, kind, contract);
    tables.sng =
        loadScale(storage, "SELECT M_diap, Sng, Sng_p FROM Tarify.Sng WHERE Po = ? ORDER BY M_diap, rowid", 2,
                  R"(SELECT "Order", Cena, P_cena, "Limit", P_Limit, P_Limitf FROM Tarify.D_Sng )"
                  "WHERE Po = ? ORDER BY rowid LIMIT 1",
                  kind);
    tables.dz = loadScale(storage,
                          "SELECT M_diap, Dz, Dz_p, Dz2, Dz2_p, Dz3, Dz3_p FROM Tarify.Dz WHERE Po = ? "
                          "ORDER BY M_diap, rowid",
                          6,
                          R"(SELECT "Order", Cena, P_cena, "Limit", P_limit, P_limitf FROM Tarify.D_Dz )"
                          "WHERE Po = ? ORDER BY rowid LIMIT 1",
                          kind);
    // The e-commerce ranges are ordered by their bound S_Remit, so the lookups can walk them from
    // the lightest up.
    QSqlQuery ecom =
        storage.exec("SELECT S_Remit, Parcer FROM Tarify.Ecom WHERE Po = ? ORDER BY S_Remit, rowid", {kind});
    while (ecom.next())
        tables.ecom.push_back({storedNumber(ecom.value(0)), storedNumber(ecom.value(1))});

    // The first row of a notice kind is the one that counts, as a filter on the kind finds it.
    QSqlQuery notices =
        storage.exec("SELECT N_notice, N_rbn, N_rbf, N_sng, N_dz FROM Tarify.Notice ORDER BY rowid");
    while (notices.next()) {
        // When a kind appears twice, the first row keeps its charges and the later duplicates are
        // skipped.
        const int noticeKind = storedCode(notices.value(0));
        if (!tables.notices.contains(noticeKind))
            tables.notices.insert(noticeKind,
                                  {storedNumber(notices.value(1)), storedNumber(notices.value(2)),
                                   storedNumber(notices.value(3)), storedNumber(notices.value(4))});
    }

    // Only the first organisation record is read. Without one, the default terms stay: no
    // discount, not a budget organisation, and NdsTar 0.
    QSqlQuery firm = storage.exec("SELECT P_discount, B_Firm, NdsTar FROM Spo.FIRM_N ORDER BY rowid LIMIT 1");
    if (firm.next())
        tables.organisation = {storedNumber(firm.value(0)), storedCode(firm.value(1)),
                               storedCode(firm.value(2))};
    return tables;
}
