#pragma once

#include "lists/item_window.h"
#include "lists/typed_item_entry.h"
#include "tariffs/pricing_tables.h"

#include <optional>

class IdleHandler;
class LookupEdit;
class QDateEdit;
class QKeyEvent;

// The item entry window with a typed address, for an organisation that has switched the addressee control
// off. The addressee's names, phone and address are typed into the item; a postcode of the home country
// fills in region, district and delivery office and offers its settlements; the settlement and the
// destination country complete themselves while typed. "Нажать !!!" prices the item with the legacy
// pricing (whole tens, no VAT), which is why the window says it serves the checking of loaded tariffs.
// The window saves the item itself, so that an item the store refuses stays on it to be corrected.
// Created once and reused.
class TForm8 : public ItemWindow {
    Q_OBJECT
public:
    TForm8(Storage& storage, Session& session, Messenger& messenger, QWidget* parent = nullptr);

    // While the window is up the application's idle time goes to its clock (IdleProc1); none: no clock.
    void setIdleHandler(IdleHandler* idle) { m_idle = idle; }

    // A stored item shows its settlement among those of its postcode, or its country abroad; a new one no
    // country.
    void prepare(const ItemRecord& record, const ListHeader& list, const QString& caption) override;
    // The country rule for the list on the window: false, with the message shown, when its kind of item is
    // not sent in its direction; the window is then not to be shown.
    bool CountryV();

    void FormActivate() override;
    // Enables the fields the field-enable table in force offers for the list's kind and direction.
    void VesibleBox();
    // The idle step while the window is up: the clock in the main window's status bar only.
    void IdleProc1();
    // Reads the tariff of the list's kind for pricing / lets it go again.
    void VpoFiltr();
    void VpoNotFiltr();
    // Detaches the settlement field from the settlements of a postcode and clears it.
    void LEdit2Clear();

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    void showItem(const ItemRecord& record) override;
    void noticeChosen() override;
    ItemNumberLimits numberLimits() const override;
    bool emptyPhoneAllowed() const override { return false; }
    bool price() override;
    std::optional<ItemRecord> store(const ItemNumbers& numbers) override;
    void startNext(ItemRecord next) override;
    QStringList ownEntries() const override;

private:
    void buildControls();
    void bindSettlements(const QString& postcode, const QList<SettlementRow>& settlements);

    void complete(LookupEdit* field, const QKeyEvent* key);
    void postcodeLeft();
    void settlementChosen(int row);
    QString chosenSettlementType() const;
    std::optional<CountryRow> chosenCountry() const;
    PostalItem currentItem() const;

    IdleHandler* m_idle = nullptr;

    PricingTables m_tables; // the tariff of the list's kind while it is read for pricing
    CountryRule m_countryRule = CountryRule::HomeCountry;
    QList<CountryRow> m_countryRows;       // what the country list offers
    QList<SettlementRow> m_settlementRows; // the settlements of the postcode, offered by the settlement list
    QString m_settlementPostcode;          // the postcode the settlement field is bound to

    QLineEdit* m_postcode = nullptr;
    QLineEdit* m_postOffice = nullptr;
    QLineEdit* m_region = nullptr;
    QLineEdit* m_district = nullptr;
    LookupEdit* m_settlement = nullptr; // LEdit2
    QLineEdit* m_street = nullptr;
    QLineEdit* m_building = nullptr;
    QLineEdit* m_house = nullptr;
    QLineEdit* m_flat = nullptr;
    LookupEdit* m_country = nullptr; // LEdit1
    QDateEdit* m_date = nullptr;
};
