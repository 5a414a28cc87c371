#pragma once

#include <QString>

class Storage;

// The tariff tables in force for the current list: the public ones, or the
// contract ones when the list is priced by contract.
struct TariffTables {
    QString vpo = "Vpo";     // base tariff table
    QString keys = "Ke_ys";  // field-enable table
    static TariffTables forContract(bool contract) {
        return contract ? TariffTables{"Vpo_d", "Ke_ys_d"} : TariffTables{};
    }
    bool operator==(const TariffTables&) const = default;
};

// The state the main window shares with every other window and with the logic
// for the whole run. Each value has one meaning everywhere; some deliberately
// survive from one item to the next.
struct Session {
    QString DataPath;          // the data folder, without a trailing separator
    int schemaLevel = 0;       // from the settings file
    int screenWidth = 0;
    int screenHeight = 0;

    bool KlientEdit = false;   // the client card edits (true) or adds (false)
    int AutoL_sh = 0;          // 1: personal account numbers are formed automatically
    int NoAdrControl = 0;      // 1: items are entered with a typed address
    double discountFactor = 1; // (100 - discount percent) / 100
    bool vipContract = false;  // special VIP contract
    int ShowL_sh = 0;          // 1: the clients grid shows the personal account
    int senderKind = 2;        // 1 population, 2 organisation

    int CurPo = 0;             // kind of item of the current list
    int CurNapr = 0;           // direction of the current list
    TariffTables CurTariff;    // CurVpo and CurKe_ys
};

// Copies the organisation's switches from the first organisation record into the
// session; with no record they read 0, false and a discount factor of 1.
void loadOrganisationSettings(Storage& storage, Session& session);
