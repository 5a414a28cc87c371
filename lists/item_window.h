#pragma once

#include "lists/item_entry.h"
#include "lists/item_record.h"
#include "lists/list_commands.h"
#include "reference/client_lookup.h"

#include <QDialog>
#include <initializer_list>
#include <optional>
#include <tuple>

class Messenger;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLayout;
class QLineEdit;
class QPushButton;
class Storage;
struct PostalItem;
struct Session;

// What the two item entry windows share: the addressee's names, VIP mark and phone, the item's own fields
// (number, category, notice, weight, declared value, cash on delivery, special marks, the fragile mark, the
// price), the buttons "Нажать !!!", "Ok", "Следующее" and Cancel, and the rules these follow on both windows:
// the number fields' bounds, checked when a field is left and again when the item is saved; the declared
// value kept up with the cash on delivery; the phone judged on the item it was left on; the checks of a save
// before the window stores the item; and "Следующее" putting a new item on the window once the item is saved.
// The windows add the addressee's address and its lookups, lay the window out, and decide how the item is
// priced and stored and when a price no longer holds.
class ItemWindow : public QDialog {
    Q_OBJECT
public:
    // Puts an item of the list on the window, with the caption: a new item (not stored yet), for which
    // "Следующее" is offered, or a stored one.
    virtual void prepare(const ItemRecord& record, const ListHeader& list, const QString& caption);
    // Whether an item was stored since prepare, with "Ok" or with "Следующее".
    bool storedAny() const { return m_storedAny; }

    // Readies the window for the list on it, on every activation.
    virtual void FormActivate() = 0;

protected:
    ItemWindow(Storage& storage, Session& session, Messenger& messenger, const char* name, QWidget* parent);

    void showEvent(QShowEvent* event) override;
    // Escape drops the item on the window: entries not saved yet are dropped only when the operator says so.
    void keyPressEvent(QKeyEvent* event) override;

    // ---- what each window decides

    // Shows the item just put on the window (loadItem).
    virtual void showItem(const ItemRecord& record) = 0;
    // Chooses the notice the drop-down shows.
    virtual void noticeChosen() = 0;
    // The bounds of the number fields; a UserError when they cannot be read.
    virtual ItemNumberLimits numberLimits() const = 0;
    // A number field was left holding a number within its bounds.
    virtual void numberAccepted(QLineEdit*) {}
    // Whether the item may go without a phone where the phone field is offered.
    virtual bool emptyPhoneAllowed() const = 0;
    // Prices the item from the inputs shown; false, after saying why, when it cannot.
    virtual bool price() = 0;
    // "Нажать !!!"
    virtual void compute() { price(); }
    // An input of the price changed: by default the price shown no longer holds.
    virtual void priceInputChanged() { dropPrice(); }
    // After the checks all items pass, the window's own checks, pricing and save step: the item as stored,
    // or none after saying why.
    virtual std::optional<ItemRecord> store(const ItemNumbers& numbers) = 0;
    // Puts the next item to enter on the window once the item on it is saved ("Следующее"); a new item of the
    // list is given. Runs under the handler guard.
    virtual void startNext(ItemRecord next) = 0;
    // The texts of the window's own fields (the addressee's account or address), for telling whether the
    // operator has entered anything since the item was put on the window.
    virtual QStringList ownEntries() const = 0;

    // ---- building blocks for the windows

    // The "Адресат" group: the name fields in columns, each with its caption and column stretch, and the VIP
    // mark and phone in a row below them.
    QGroupBox* addresseeGroup(std::initializer_list<std::tuple<const char*, QLineEdit*, int>> names);
    // A grid of groups in two columns, from the top row down.
    static QGridLayout* twoColumns(std::initializer_list<QWidget*> left,
                                   std::initializer_list<QWidget*> right);
    // The fragile mark with "Нажать !!!" at the far end of the row.
    QHBoxLayout* computeRow();
    // "Ok", "Следующее" and Cancel at the right end of the row.
    QHBoxLayout* buttonRow();
    // Lays the window out from the top down, at a fixed size: the addressee, the address, the item's fields,
    // then the rows of controls below them.
    void stack(QWidget* addressee, QWidget* address, QLayout* item, std::initializer_list<QLayout*> rows);
    // Tab goes through the controls in this order.
    void chainTabOrder(std::initializer_list<QWidget*> order);

    // Which changes of the price's inputs reach priceInputChanged: every change, or only the operator's
    // edits.
    enum class PriceWatch { EveryChange, OperatorEdits };
    void watchPriceInputs(PriceWatch watch);

    // ---- shared handling

    // What the window shows now is the item as put on it: Escape drops it without a question.
    void markEntriesShown() { m_entriesShown = entries(); }

    void loadChoices();
    // Puts an item on the window: it becomes the window's item, and the window shows it.
    void loadItem(const ItemRecord& record);
    // Shows the item's number, category, special marks, weight, declared value and cash on delivery, and
    // offers the special marks to a registered notice within the country.
    void showItemFields(const ItemRecord& record);
    // Shows a price and makes it the item's; none clears it.
    void showPrice(std::optional<double> summa);
    void dropPrice();
    // The special marks go with a registered notice only; another notice takes the first mark.
    void marksFollowNotice(bool registered);
    // The item the pricing reads, as the window shows it, in the country group given.
    PostalItem shownItem(int countryGroup) const;
    // The mark chosen where the special marks are offered and one is shown; else 0.
    int chosenMark() const;
    bool readNumber(QLineEdit* field, ItemNumberField what, std::optional<double>& value);
    bool checkPhone();
    void refuse(const QString& text, QWidget* focus);
    // Shows a completion in a field with the completed tail (beyond m_typedLength characters) selected.
    void showCompletion(QLineEdit* field, const QString& text);
    void selectTail(QLineEdit* field);

    Storage& m_storage;
    Session& m_session;
    Messenger& m_messenger;
    ClientLookup m_lookup;

    ListHeader m_list;
    ItemRecord m_record;
    int m_typedLength = 0; // characters typed in the field being completed, not counting the completed tail

    QLineEdit* m_surname = nullptr;
    QLineEdit* m_firstName = nullptr;
    QLineEdit* m_patronymic = nullptr;
    QCheckBox* m_vip = nullptr;
    QLineEdit* m_phone = nullptr;
    QLineEdit* m_number = nullptr;
    QGroupBox* m_numberGroup = nullptr;
    QComboBox* m_category = nullptr;
    QGroupBox* m_categoryGroup = nullptr;
    QComboBox* m_notice = nullptr;
    QGroupBox* m_noticeGroup = nullptr;
    QLineEdit* m_weight = nullptr;
    QGroupBox* m_weightGroup = nullptr;
    QLineEdit* m_cashOnDelivery = nullptr;
    QGroupBox* m_cashOnDeliveryGroup = nullptr;
    QLineEdit* m_declaredValue = nullptr;
    QGroupBox* m_declaredValueGroup = nullptr;
    QComboBox* m_marks = nullptr;
    QGroupBox* m_marksGroup = nullptr;
    QLineEdit* m_postage = nullptr;
    QGroupBox* m_postageGroup = nullptr;
    QCheckBox* m_fragile = nullptr;
    QPushButton* m_compute = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_cancel = nullptr;

private:
    void buildControls();
    void cashOnDeliveryChanged();
    void phoneLeft();
    bool save();        // the checks of "Ok" and "Следующее", then the window's save step
    void confirm();     // "Ok"
    void saveAndNext(); // "Следующее"
    QStringList entries() const;

    bool m_storedAny = false;
    int m_itemSerial = 0;       // counts the items put on the window
    int m_phoneLeftFor = -1;    // the item the operator last left the phone field on
    QStringList m_entriesShown; // what the fields showed when the item was put on the window
};
