#pragma once

#include "reference/clients.h"

#include <QDialog>
#include <optional>

class LookupEdit;
class Messenger;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Storage;
struct Session;

// An addressee the item entry window did not find in the client base, for the
// client card to add.
struct NewAddressee {
    QString surname, firstName, patronymic;
    QString account;       // for the card's account field: the typed one, or the next automatic number
    QString Pr_land;       // the list's direction: the country lookup offers only its countries
    QString captionSuffix; // follows "Ввод нового клиента!   " in the caption
};

// The client card: one client of the client base entered or changed. Names,
// country and settlement complete from what is stored while they are typed; a
// postcode of the home country fills in the post office, region, district and
// settlement; a client that is stored already is refused. The card stores the
// client itself, so that a refusal of the store leaves everything typed on it.
class TForm2 : public QDialog {
    Q_OBJECT
public:
    TForm2(Storage& storage, Messenger& messenger, Session& session, QWidget* parent = nullptr);

    // A new client from the clients view; cursorClient is the client under the
    // grid's cursor (or -1). "Следующий" stores a client and keeps the card open
    // with the address for the next one. True when the card closed with "Ок".
    bool addClient(qint64 cursorClient);
    // Changes a stored client. True when the card closed with "Ок".
    bool editClient(qint64 ID_kl);
    // Adds the addressee the item entry window was given, with the names and account
    // filled in; its country is the direction's when the direction has one country.
    // The ID_kl of the stored client, or nothing when the card was cancelled.
    std::optional<qint64> addAddressee(const NewAddressee& addressee);
    // Whether the last opening stored a client, with "Ок" or with "Следующий".
    bool storedAny() const { return m_storedAny; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Completing { Surname, FirstName, Patronymic, Country, Settlement };

    void FormActivate();
    void AddForm();
    void EdtForm(qint64 ID_kl);
    void ZapForm(qint64 ID_kl);
    // Checks the card and stores the client; false, with the reason shown, when it is refused.
    bool KlientPost();
    void BitBtn1Click(); // "Следующий"
    void BitBtn2Click(); // "Ок"
    void Edit5Exit();
    void Edit13Exit();
    void LEdit2CloseUp(const SettlementRow& settlement);

    void complete(QLineEdit* field, const QKeyEvent* key, Completing what);
    std::optional<QString> search(Completing what, const QString& text);
    void clearAfterMiss(Completing what);
    void clearField(QLineEdit* field);
    void bindPostcode(const QString& postcode, const QList<SettlementRow>& settlements);
    void setCountryRows(const QString& Pr_land);
    ClientCard card() const;
    std::optional<qint64> edited() const;

    Messenger& m_messenger;
    Session& m_session;
    Clients m_clients;
    ClientLookup m_lookup;

    QLineEdit* m_surname = nullptr;    // Edit1
    QLineEdit* m_firstName = nullptr;  // Edit2
    QLineEdit* m_patronymic = nullptr; // Edit3
    QLineEdit* m_id = nullptr;         // Edit4
    QCheckBox* m_vip = nullptr;        // CBox1
    QLineEdit* m_phone = nullptr;      // Edit13
    QLabel* m_accountLabel = nullptr;
    QLineEdit* m_account = nullptr;     // Edit15
    LookupEdit* m_country = nullptr;    // LEdit1
    QLineEdit* m_postcode = nullptr;    // Edit5
    QLineEdit* m_postOffice = nullptr;  // Edit6
    QLineEdit* m_region = nullptr;      // Edit7
    QLineEdit* m_district = nullptr;    // Edit8
    LookupEdit* m_settlement = nullptr; // LEdit2
    QLineEdit* m_street = nullptr;      // Edit12
    QLineEdit* m_block = nullptr;       // Edit9
    QLineEdit* m_house = nullptr;       // Edit10
    QLineEdit* m_flat = nullptr;        // Edit11
    QPushButton* m_next = nullptr;      // BitBtn1
    QPushButton* m_ok = nullptr;        // BitBtn2

    qint64 m_cursorClient = -1;
    qint64 m_editedId = -1;
    QString m_countryFilter;                // the direction the country lookup is limited to, when adding
    QList<CountryRow> m_countryRows;        // what the country list offers
    std::optional<CountryRow> m_countryRow; // the country chosen
    std::optional<CountryRow> m_defaultCountry;
    QString m_postcodeFilter;              // the postcode the settlement lookup is bound to
    QList<SettlementRow> m_settlementRows; // what the settlement list offers
    QList<SettlementRow> m_directory;      // the settlement directory, read once
    QString m_tipN;
    bool m_keptAddress = false; // the address on the card is the one "Следующий" kept
    bool m_storedAny = false;
    qint64 m_lastStored = -1;
};
