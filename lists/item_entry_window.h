#pragma once

#include "lists/item_window.h"
#include "lists/price_stamp.h"
#include "reference/clients.h"
#include "tariffs/pricing_tables.h"

#include <QPointer>
#include <optional>
#include <utility>
#include <vector>

class QKeyEvent;
class QLabel;
class TForm2;

// The item entry window with the addressee from the client base. The operator finds the addressee by
// account or by name, completed from the client base while typed, or adds a missing one through the client
// card; the client's address goes into the item. Notice, category, weight, declared value, cash on delivery,
// special marks and the fragile mark complete the item, "Нажать !!!" prices it, "Ok" and "Следующее" save
// it. The window saves the item itself, so that an item the store refuses stays on it to be corrected.
// Created once and reused.
class TForm7 : public ItemWindow {
    Q_OBJECT
public:
    TForm7(Storage& storage, Session& session, Messenger& messenger, QWidget* parent = nullptr);

    void FormActivate() override;
    // Enables the fields the field-enable table offers for the list's kind and direction.
    void VesibleBox();
    // The addressee check with the last name lookup's fields: copies the client found into the item, or
    // offers to add the missing addressee to the client base. True when a client was found.
    bool ControlFIO();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    void showItem(const ItemRecord& record) override;
    void noticeChosen() override;
    ItemNumberLimits numberLimits() const override { return m_limits; }
    void numberAccepted(QLineEdit* field) override;
    bool emptyPhoneAllowed() const override { return true; }
    bool price() override;
    void compute() override;
    void priceInputChanged() override;
    std::optional<ItemRecord> store(const ItemNumbers& numbers) override;
    void startNext(ItemRecord next) override;
    QStringList ownEntries() const override;

private:
    void buildControls();
    void showAddress();
    void setNamesEnabled(bool enabled);

    // Incremental lookup of the addressee, on a key released in one of its fields.
    void lookUp(QLineEdit* field, const QKeyEvent* key);
    void accountLookup();
    void surnameLookup();
    void firstNameLookup();
    void patronymicLookup();
    std::optional<ClientRecord> client(const std::optional<NameCompletion>& hit);
    void addresseeFound(const ClientRecord& client);
    void takeClient(const ClientRecord& client);
    void addMissingAddressee();
    TForm2& clientCard();

    bool checkValueCoversCashOnDelivery();
    PriceInputs priceInputs() const;
    PostalItem currentItem() const;

    Clients m_clients;
    QPointer<TForm2> m_card;

    PricingTables m_tables; // of the list, read when the window opens
    EntryFlags m_flags;
    ItemNumberLimits m_limits; // of the list, set when the window opens
    PriceStamp m_priceStamp;   // the inputs the price shown was computed from
    // The client the lookups last found: the item takes its country group and settlement type when saved.
    std::optional<ClientRecord> m_client;
    // The values of the last name lookup, kept between keystrokes (surname; first name; patronymic).
    QStringList m_lastLookup;

    QLineEdit* m_account = nullptr;
    std::vector<std::pair<ItemRecord::Text, QLineEdit*>> m_addressFields; // item field -> its read-only field
    QLineEdit* m_country = nullptr;
    QLabel* m_weightUnit = nullptr;
};
