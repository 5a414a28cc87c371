#pragma once

#include <QString>
#include <optional>

class Storage;
struct Session;

// The sending organisation as its card shows it: the texts as typed (the discount
// as a number text) and its switches.
struct Organisation {
    QString UNN, Okpo, Firm_N, Kod, A_count, Bank, P_discount;
    QString Ind, Gor_to, Obl_to, Raion_to, Ul_to, Dom_to, K_to, TEL_OTPR, EL_ADR;
    int L_sh = 0;     // 1: client account numbers are formed automatically
    int Prn_name = 0; // 1: items are entered with a typed address
    int B_Firm = 0;   // 1: budget organisation
    bool S_Dogovor = false;
};

// The card's field a refusal sends the user back to.
enum class OrganisationField { UNN, Firm_N, Ind, A_count, P_discount, TEL_OTPR };

struct OrganisationRefusal {
    QString message;
    OrganisationField field;
};

// The checks an organisation must pass before it is stored, in order; the first
// that fails, or nothing.
std::optional<OrganisationRefusal> CloseForm(const Organisation& organisation);

// The organisation records.
class Organisations {
public:
    explicit Organisations(Storage& storage);

    std::optional<Organisation> load(qint64 rowId);
    // Stores a new record, or the record rowId; returns its row. The fields the card
    // does not show stay as stored.
    qint64 store(const Organisation& organisation, std::optional<qint64> rowId);
    int count();
    // Deletes a record; the last one is refused, for the program needs one.
    void remove(qint64 rowId);

private:
    Storage& m_storage;
};

// Passes a stored organisation's switches to the running program: the VIP contract,
// the addressee control and automatic client accounts, with the next account
// number computed at once when they are on.
void applyOrganisation(const Organisation& organisation, Storage& storage, Session& session);
