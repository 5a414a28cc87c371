#pragma once

#include <QString>

class Storage;

// The tariff tables in force for the current list: the public ones, or the
// contract ones when the list is priced by contract.
struct TariffTables {
    QString vpo = "Vpo";    // base tariff table
    QString keys = "Ke_ys"; // field-enable table
    static TariffTables forContract(bool contract) {
        return contract ? TariffTables{"Vpo_d", "Ke_ys_d"} : TariffTables{};
    }
    bool operator==(const TariffTables&) const = default;
};

// The notice charges of one notice kind: Belarus population, Belarus organisations,
// the CIS, far abroad.
struct NoticeCharges {
    double N_rbn = 0;
    double N_rbf = 0;
    double N_sng = 0;
    double N_dz = 0;
};

// The values the postage computation reads and sets besides the session's own
// discount factor, VIP contract, sender kind, CurPo, CurNapr and CurTariff. Like
// them they survive from one item to the next: a value that is not set for an
// item is the one the previous item left.
struct PricingContext {
    int category = 0;         // 1 simple, 2 priority: the column of the foreign scales
    int noticeKind = 0;       // 0: no notice charge where the pricing honours it
    int countryGroup = 0;     // far-abroad country group 1 to 3
    double fragileFactor = 1; // 1 + the fragile surcharge percent / 100 for a fragile item
    double vatRate = 0;       // percent
    int budgetSender = 0;     // 1: budget organisation
    NoticeCharges noticeCharges;
    double tariffPart = 0; // the last item priced: its amount before VAT
    double vatPart = 0;    // and its VAT
};

// A client account number as the next new client gets it: the number and its
// decimal text, 0 and empty until it is first computed.
struct AccountNumber {
    int number = 0;
    QString text;
    void advance() { text = QString::number(++number); }
};

// How a search by a key compares: case-insensitively, and by prefix (partial key).
struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;
};

// The state the main window shares with every other window and with the logic
// for the whole run. Each value has one meaning everywhere; some deliberately
// survive from one item to the next.
struct Session {
    QString DataPath;    // the data folder, without a trailing separator
    int schemaLevel = 0; // from the settings file
    int screenWidth = 0;
    int screenHeight = 0;

    bool KlientEdit = false;   // the client card edits (true) or adds (false)
    int AutoL_sh = 0;          // 1: personal account numbers are formed automatically
    int NoAdrControl = 0;      // 1: items are entered with a typed address
    double discountFactor = 1; // (100 - discount percent) / 100
    bool vipContract = false;  // special VIP contract
    int ShowL_sh = 0;          // 1: the clients grid shows the personal account
    int senderKind = 2;        // 1 population, 2 organisation
    AccountNumber NextL_sh;    // the next free client account number
    // Set by the list header's number search. The client account search compares
    // exactly whatever it holds: the next account number must not depend on
    // whether a list was started from the client base earlier in the run.
    LocateOptions LocateOpt;

    int CurPo = 0;          // kind of item of the current list
    int CurNapr = 0;        // direction of the current list
    TariffTables CurTariff; // CurVpo and CurKe_ys

    int ListMode = 0;  // 1 while a command adds a list or an item, 2 while it edits one
    QString NextNom;   // text of the next free list number or item number of the list
    int OldList = 0;   // the number a list had when its header edit began
    int CurOplata = 0; // payment mode of the current list: 0 none, 1 stamps, 2 service mail
    PricingContext pricing;
};

// Copies the organisation's switches from the first organisation record into the
// session; with no record they read 0, false and a discount factor of 1.
void loadOrganisationSettings(Storage& storage, Session& session);
