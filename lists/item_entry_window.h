#pragma once

#include "lists/item_entry.h"
#include "lists/item_record.h"
#include "lists/list_commands.h"
#include "lists/price_stamp.h"
#include "reference/client_lookup.h"
#include "reference/clients.h"
#include "tariffs/pricing_tables.h"

#include <QDialog>
#include <QPointer>
#include <optional>
#include <utility>
#include <vector>

class Messenger;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class Storage;
class TForm2;
struct PostalItem;
struct Session;

// The item entry window with the addressee from the client base. The operator finds the addressee by
// account or by name, completed from the client base while typed, or adds a missing one through the client
// card; the client's address goes into the item. Notice, category, weight, declared value, cash on delivery,
// special marks and the fragile mark complete the item, "Нажать !!!" prices it, "Ok" and "Следующее" save
// it. The window saves the item itself, so that an item the store refuses stays on it to be corrected.
// Created once and reused.
class TForm7 : public QDialog {
    Q_OBJECT
public:
    TForm7(Storage& storage, Session& session, Messenger& messenger, QWidget* parent = nullptr);

    // Puts an item of the list on the window, with the caption: a new item (not stored yet), for which
    // "Следующее" is offered, or a stored one.
    void prepare(const ItemRecord& record, const ListHeader& list, const QString& caption);
    // Whether an item was stored since prepare, with "Ok" or with "Следующее".
    bool storedAny() const { return m_storedAny; }

    void FormActivate();
    // Enables the fields the field-enable table offers for the list's kind and direction.
    void VesibleBox();
    // The addressee check with the last name lookup's fields: copies the client found into the item, or
    // offers to add the missing addressee to the client base. True when a client was found.
    bool ControlFIO();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void loadChoices();
    void loadItem(const ItemRecord& record);
    void showAddress();
    void setNamesEnabled(bool enabled);

    // Incremental lookup of the addressee, on a key released in one of its fields.
    void lookUp(QLineEdit* field, const QKeyEvent* key);
    void accountLookup();
    void surnameLookup();
    void firstNameLookup();
    void patronymicLookup();
    std::optional<ClientRecord> client(const std::optional<NameCompletion>& hit);
    void showCompletion(QLineEdit* field, const QString& text);
    void selectTail(QLineEdit* field);
    void addresseeFound(const ClientRecord& client);
    void takeClient(const ClientRecord& client);
    void addMissingAddressee();
    TForm2& clientCard();

    void categoryChosen();
    void noticeChosen();
    void cashOnDeliveryChanged();
    void phoneLeft();
    bool checkPhone();
    bool readNumber(QLineEdit* field, ItemNumberField what, std::optional<double>& value);
    bool checkValueCoversCashOnDelivery();
    PriceInputs priceInputs() const;
    void inputsChanged();
    bool price(); // prices the item from the inputs shown; false, after saying why, when it cannot
    QStringList entries() const;
    void refuse(const QString& text, QWidget* focus);
    PostalItem currentItem() const;

    void compute();     // "Нажать !!!"
    bool save();        // the checks of "Ok" and "Следующее", then the save step
    void confirm();     // "Ok"
    void saveAndNext(); // "Следующее"

    Storage& m_storage;
    Session& m_session;
    Messenger& m_messenger;
    Clients m_clients;
    ClientLookup m_lookup;
    QPointer<TForm2> m_card;

    ListHeader m_list;
    ItemRecord m_record;
    PricingTables m_tables; // of the list, read when the window opens
    EntryFlags m_flags;
    ItemNumberLimits m_limits;  // of the list, set when the window opens
    PriceStamp m_priceStamp;    // the inputs the price shown was computed from
    QStringList m_entriesShown; // what the item's fields showed when it was put on the window
    bool m_storedAny = false;
    int m_itemSerial = 0;    // counts the items put on the window
    int m_phoneLeftFor = -1; // the item the operator last left the phone field on
    // The client the lookups last found: the item takes its country group and settlement type when saved.
    std::optional<ClientRecord> m_client;
    // Lookup state kept between keystrokes: the characters typed in the field being completed, not counting
    // the completed tail, and the values of the last name lookup (surname; first name; patronymic).
    int m_typedLength = 0;
    QStringList m_lastLookup;

    QLineEdit* m_account = nullptr;
    QLineEdit* m_surname = nullptr;
    QLineEdit* m_firstName = nullptr;
    QLineEdit* m_patronymic = nullptr;
    QCheckBox* m_vip = nullptr;
    QLineEdit* m_phone = nullptr;
    std::vector<std::pair<ItemRecord::Text, QLineEdit*>> m_addressFields; // item field -> its read-only field
    QLineEdit* m_country = nullptr;
    QLineEdit* m_number = nullptr;
    QComboBox* m_category = nullptr;
    QComboBox* m_notice = nullptr;
    QGroupBox* m_weightGroup = nullptr;
    QLineEdit* m_weight = nullptr;
    QLabel* m_weightUnit = nullptr;
    QGroupBox* m_cashOnDeliveryGroup = nullptr;
    QLineEdit* m_cashOnDelivery = nullptr;
    QGroupBox* m_declaredValueGroup = nullptr;
    QLineEdit* m_declaredValue = nullptr;
    QGroupBox* m_marksGroup = nullptr;
    QComboBox* m_marks = nullptr;
    QLineEdit* m_postage = nullptr;
    QCheckBox* m_fragile = nullptr;
    QPushButton* m_compute = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_cancel = nullptr;
};
