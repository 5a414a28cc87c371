/*
 * Reads and writes the contract tariff of one item kind. The kind's name comes from T_po, its
 * weight step and unit from Vpo, the eight edited values from Vpo_d, and the per-direction field
 * flags from Ke_ys_d. Rows absent from the store get rowId -1 on loading. Saving inserts those
 * rows and updates the rest, all inside one transaction.
 */
#include "tariffs/contract_tariff.h"

#include "core/errors.h"
#include "core/storage.h"
#include "tariffs/tariff_messages.h"

#include <QSqlQuery>

// values[k] is always read from and written to kFields[k], so reordering this array reorders the
// stored columns.
const std::array<const char*, 8> ContractTariff::kFields = {"P_vponf",  "P_vponfb", "P_step", "Insurance",
                                                            "Delivery", "Glass",    "Nds",    "P_Parf"};

namespace {

// The number of default direction rows, Npo 1 to 3, that a kind without Ke_ys_d rows receives.
constexpr int kDirections = 3;

// Yields the quoted, comma-separated column names, shared by the SELECT and the INSERT column
// list.
QString fieldList() {
    QStringList names;
    for (const char* f : ContractTariff::kFields)
        names << QString("\"%1\"").arg(f);
    return names.join(", ");
}

} // namespace

ContractTariff loadContractTariff(Storage& storage, int kind) {
    ContractTariff t;
    t.kind = kind;
    // ORDER BY rowid LIMIT 1 takes the earliest T_po row when several share I_po.
    t.kindName = storage.scalar("SELECT Tpo FROM Tarify.T_po WHERE I_po = ? ORDER BY rowid LIMIT 1", {kind})
                     .toString();
    QSqlQuery vpo = storage.exec("SELECT M_po, VM_po FROM Tarify.Vpo WHERE Npp_vpo = ?", {kind});
    // Without a Vpo row, M_po stays 0 and the unit stays empty.
    if (vpo.next()) {
        t.M_po = vpo.value(0).toDouble();
        t.unit = vpo.value(1).toString();
    }
    // This check comes before the read, so the single row read next cannot be one of several.
    if (storage.scalar("SELECT count(*) FROM Tarify.Vpo_d WHERE Npp_vpo = ?", {kind}).toInt() > 1)
        throw UserError(tariff_messages::contractRowsRepeated(kind));
    QSqlQuery row = storage.exec(
        QString("SELECT rowid, %1 FROM Tarify.Vpo_d WHERE Npp_vpo = ?").arg(fieldList()), {kind});
    if (row.next()) {
        t.rowId = row.value(0).toLongLong();
        for (size_t k = 0; k < t.values.size(); ++k)
            t.values[k] = row.value(int(k) + 1).toDouble();
    }
    QSqlQuery keys = storage.exec(
        R"(SELECT rowid, Npo, "4L", "6L", "7L", "8L", "9L" FROM Tarify.Ke_ys_d WHERE Po = ? ORDER BY Po, Npo, rowid)",
        {kind});
    while (keys.next())
        t.flags << ContractTariff::Flags{keys.value(0).toLongLong(), keys.value(1).toInt(),
                                         keys.value(2).toBool(),     keys.value(3).toBool(),
                                         keys.value(4).toBool(),     keys.value(5).toBool(),
                                         keys.value(6).toBool()};
    // The three placeholder rows have rowId -1 and all flags false, so saving inserts them.
    if (t.flags.isEmpty())
        for (int npo = 1; npo <= kDirections; ++npo)
            t.flags << ContractTariff::Flags{-1, npo};
    return t;
}

void saveContractTariff(Storage& storage, const ContractTariff& t) {
    Storage::Transaction transaction(storage);
    QVariantList values;
    for (double v : t.values)
        values << v;
    // The 11 placeholders are Npp_vpo, M_po, VM_po and the eight values. A new Vpo_d row also
    // receives the weight step and unit read from Vpo.
    if (t.rowId < 0) {
        storage.exec(
            QString("INSERT INTO Tarify.Vpo_d (Npp_vpo, M_po, VM_po, %1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                    "?, ?)")
                .arg(fieldList()),
            QVariantList{t.kind, t.M_po, t.unit} + values);
    } else {
        QStringList sets;
        for (const char* f : ContractTariff::kFields)
            sets << QString("\"%1\" = ?").arg(f);
        // Binds the eight values in kFields order, with the rowid last for the WHERE.
        storage.exec(QString("UPDATE Tarify.Vpo_d SET %1 WHERE rowid = ?").arg(sets.join(", ")),
                     values + QVariantList{t.rowId});
    }
    for (const ContractTariff::Flags& f : t.flags) {
        const QVariantList flags{int(f.f4L), int(f.f6L), int(f.f7L), int(f.f8L), int(f.f9L)};
        // New key rows get 3L = 0, while updates leave 3L as stored.
        if (f.rowId < 0)
            storage.exec(R"(INSERT INTO Tarify.Ke_ys_d (Po, Npo, "3L", "4L", "6L", "7L", "8L", "9L") )"
                         "VALUES (?, ?, 0, ?, ?, ?, ?, ?)",
                         QVariantList{t.kind, f.Npo} + flags);
        else
            storage.exec(
                R"(UPDATE Tarify.Ke_ys_d SET "4L" = ?, "6L" = ?, "7L" = ?, "8L" = ?, "9L" = ? WHERE rowid = ?)",
                flags + QVariantList{f.rowId});
    }
    // If any exec throws, this commit is never reached.
    transaction.commit();
}
