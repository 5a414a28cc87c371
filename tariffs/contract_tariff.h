#pragma once

#include <QList>
#include <QString>
#include <array>

class Storage;

// The contract tariff of one item kind: its Vpo_d row and its Ke_ys_d rows.
struct ContractTariff {
    // The edited fields of Vpo_d, in the order of the window's edit boxes.
    static const std::array<const char*, 8>
        kFields; // P_vponf, P_vponfb, P_step, Insurance, Delivery, Glass, Nds, P_Parf

    struct Flags {
        qint64 rowId = -1; // -1: the row is created on saving
        int Npo = 0;       // direction
        bool f4L = false, f6L = false, f7L = false, f8L = false, f9L = false;
    };

    int kind = 0;
    QString kindName; // Tpo of T_po
    double M_po = 0;  // weight step, and its unit, from the public tariff row
    QString unit;
    std::array<double, 8> values{};
    qint64 rowId = -1;  // the Vpo_d row; -1: created on saving
    QList<Flags> flags; // in key order; missing directions are added for saving
};

// Reads the contract tariff of a kind. A kind without a Vpo_d row or without
// Ke_ys_d rows gets them on saving (Npp_vpo and Po the kind, Npo 1, 2, 3). Throws
// UserError when the kind has more than one Vpo_d row: which one the pricing takes
// would be a matter of chance.
ContractTariff loadContractTariff(Storage& storage, int kind);
// Saves it in one transaction.
void saveContractTariff(Storage& storage, const ContractTariff& tariff);
