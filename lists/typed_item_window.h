#pragma once

#include "lists/item_entry.h"
#include "lists/item_record.h"
#include "lists/list_commands.h"
#include "lists/typed_item_entry.h"
#include "reference/client_lookup.h"
#include "tariffs/pricing_tables.h"

#include <QDialog>
#include <optional>

class IdleHandler;
class LookupEdit;
class Messenger;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class Storage;
struct PostalItem;
struct Session;

// The item entry window with a typed address, for an organisation that has switched the addressee control
// off. The addressee's names, phone and address are typed into the item; a postcode of the home country
// fills in region, district and delivery office and offers its settlements; the settlement and the
// destination country complete themselves while typed. "Нажать !!!" prices the item with the legacy
// pricing (whole tens, no VAT), which is why the window says it serves the checking of loaded tariffs.
// The window saves the item itself, so that an item the store refuses stays on it to be corrected.
// Created once and reused.
class TForm8 : public QDialog {
    Q_OBJECT
public:
    TForm8(Storage& storage, Session& session, Messenger& messenger, QWidget* parent = nullptr);

    // While the window is up the application's idle time goes to its clock (IdleProc1); none: no clock.
    void setIdleHandler(IdleHandler* idle) { m_idle = idle; }

    // Puts an item of the list on the window, with the caption: a new item (not stored yet), for which
    // "Следующее" is offered, or a stored one.
    void prepare(const ItemRecord& record, const ListHeader& list, const QString& caption);
    // The country rule for the list on the window: false, with the message shown, when its kind of item is
    // not sent in its direction; the window is then not to be shown.
    bool CountryV();
    // Whether an item was stored since prepare, with "Ok" or with "Следующее".
    bool storedAny() const { return m_storedAny; }

    void FormActivate();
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
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void loadChoices();
    void loadItem(const ItemRecord& record);
    void bindSettlements(const QString& postcode, const QList<SettlementRow>& settlements);

    void complete(LookupEdit* field, const QKeyEvent* key);
    void showCompletion(QLineEdit* field, const QString& text);
    void postcodeLeft();
    void settlementChosen(int row);
    QString chosenSettlementType() const;
    std::optional<CountryRow> chosenCountry() const;

    void categoryChosen();
    void noticeChosen();
    void cashOnDeliveryChanged();
    // An input of the price changed: the price shown no longer holds.
    void priceOutdated();
    void phoneLeft();
    bool checkPhone();
    bool readNumber(QLineEdit* field, ItemNumberField what, std::optional<double>& value);
    void refuse(const QString& text, QWidget* focus);
    PostalItem currentItem() const;
    // Prices the item on the window; false, with the reason shown, when it has no price.
    bool price();

    void compute();     // "Нажать !!!"
    bool save();        // the checks of "Ok" and "Следующее", then the save step
    void confirm();     // "Ok"
    void saveAndNext(); // "Следующее"

    Storage& m_storage;
    Session& m_session;
    Messenger& m_messenger;
    ClientLookup m_lookup;
    IdleHandler* m_idle = nullptr;

    ListHeader m_list;
    ItemRecord m_record;
    PricingTables m_tables; // the tariff of the list's kind while it is read for pricing
    CountryRule m_countryRule = CountryRule::HomeCountry;
    bool m_storedAny = false;
    int m_itemSerial = 0;                  // counts the items put on the window
    int m_phoneLeftFor = -1;               // the item the operator last left the phone field on
    QList<CountryRow> m_countryRows;       // what the country list offers
    QList<SettlementRow> m_settlementRows; // the settlements of the postcode, offered by the settlement list
    QString m_settlementPostcode;          // the postcode the settlement field is bound to
    int m_typedLength = 0;                 // characters typed in the field being completed

    QLineEdit* m_surname = nullptr;
    QLineEdit* m_firstName = nullptr;
    QLineEdit* m_patronymic = nullptr;
    QCheckBox* m_vip = nullptr;
    QLineEdit* m_phone = nullptr;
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
    QComboBox* m_notice = nullptr;
    QComboBox* m_category = nullptr;
    QGroupBox* m_weightGroup = nullptr;
    QLineEdit* m_weight = nullptr;
    QGroupBox* m_declaredValueGroup = nullptr;
    QLineEdit* m_declaredValue = nullptr;
    QGroupBox* m_cashOnDeliveryGroup = nullptr;
    QLineEdit* m_cashOnDelivery = nullptr;
    QGroupBox* m_marksGroup = nullptr;
    QComboBox* m_marks = nullptr;
    QLineEdit* m_number = nullptr;
    QDateEdit* m_date = nullptr;
    QLineEdit* m_postage = nullptr;
    QCheckBox* m_fragile = nullptr;
    QPushButton* m_compute = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_cancel = nullptr;
};
