#pragma once

#include "reference/client_lookup.h"
#include "reference/reference_messages.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

class Storage;
struct Session;

// A phone number is stored with its 12 digits (country code included) or not at all.
constexpr int kPhoneLength = 12;
// True when the trimmed phone has exactly kPhoneLength characters.
bool isFullPhone(const QString& phone);

// The value a text field is stored with: none for an empty text, as the
// installation data stores it.
QVariant storedText(const QString& text);

// A client of the client base as stored.
struct ClientRecord {
    qint64 ID_kl = -1;
    QString L_sh, F_to, I_to, O_to, Iso, Strana, Ind, Ind_name, Gor_to, Obl_to, Raion_to, Ul_to, Dom_to, K_to,
        Kv_to;
    int Vip = 0;
    int I_strana = 0;
    int G_strana = 0;
    QString Tip_N;
    QString TEL_POL;
};

// What the client card holds: the texts as typed and the rows chosen in its lookups.
struct ClientCard {
    QString account; // stored only when withAccount
    QString surname, firstName, patronymic;
    QString country, postcode, postOffice, region, district, settlement, street, house, block, flat;
    QString phone;
    std::optional<CountryRow> countryRow; // the country chosen in the country lookup
    QString Tip_N;                        // the settlement type as stored ("г."), empty when unknown
    bool vip = false;
    bool withAccount = false; // the card shows the account field
};

// The record the card makes: names and address trimmed and upper-cased, the house,
// block, flat and phone trimmed, the account as typed, the country's code, direction
// and group from the chosen country row.
ClientRecord clientRecord(const ClientCard& card);

// What a postcode of the home country fills in on the client card.
struct PostcodeAddress {
    QString postOffice; // the delivering post office, empty when the postcode has none
    QString region;     // the region's first word with the blank after it ("Минская ")
    QString district;
    QList<SettlementRow> settlements; // in index order; empty when the postcode is unknown
};

// The client base and the address directories the client card reads.
class Clients {
public:
    explicit Clients(Storage& storage);

    std::optional<ClientRecord> load(qint64 ID_kl);
    // A stored client the card would repeat, if any. An empty card field matches any
    // stored value and a filled one every stored value it begins with, ignoring case,
    // so that a card with fewer details than a stored client counts as that client.
    // While a client is edited (edited set), that client counts only when the card
    // leaves it exactly as stored: an edit may drop or shorten a detail.
    std::optional<qint64> findDuplicate(const ClientCard& card, std::optional<qint64> edited);
    // Stores the card as a new client, or over the client edited; returns its ID_kl.
    // The e-mail address, and the account when the card does not show it, stay as stored.
    qint64 store(const ClientCard& card, std::optional<qint64> edited);
    void remove(qint64 ID_kl);

    // The countries, by name; with Pr_land set, those of that direction only.
    QList<CountryRow> countries(const QString& Pr_land = {});
    std::optional<CountryRow> countryByIso(const QString& iso);
    // What a postcode fills in; nothing when the postcode index does not know it.
    PostcodeAddress postcode(const QString& postcode);
    // The settlements of the settlement directory, by name.
    QList<SettlementRow> settlements();
    // The settlement type of a settlement as a client stores it: the directory's
    // abbreviation with a full stop ("г."); empty when the directory has none.
    QString Tip_N(const QString& soato);

private:
    Storage& m_storage;
};

// Computes the next free client account number into the session: the smallest
// number not below the count of clients plus one that no client has as its
// account. Accounts compare exactly: "60" does not take 6.
void Klient_Lsh(Storage& storage, Session& session);
