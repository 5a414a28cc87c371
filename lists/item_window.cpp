/*
 * Base dialog of the item entry windows. The constructor builds the shared controls; the helpers
 * addresseeGroup, twoColumns, computeRow, buttonRow, stack and chainTabOrder let a subclass lay
 * them out. prepare loads the code lists first and then the item, whose display is left to the
 * subclass's showItem. While the operator edits, the controls write the category, notice, marks,
 * VIP and fragile choices straight into m_record, and the amounts, phone and notice are checked
 * when their fields are left. save checks the surname, the amounts, the declared value against
 * cash on delivery and the phone, in that order, then hands the item to the subclass's store; Ok
 * closes the window after a save, and "Следующее" starts a new item.
 */
#include "lists/item_window.h"

#include "core/codes.h"
#include "core/common.h"
#include "core/errors.h"
#include "core/number_text.h"
#include "core/session.h"
#include "lists/list_messages.h"
#include "reference/clients.h"
#include "reference/reference_messages.h"
#include "tariffs/postage.h"
#include "widgets/entry_controls.h"
#include "widgets/entry_fields.h"
#include "widgets/handler_guard.h"
#include "widgets/messenger.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Long enough for any weight or amount.
constexpr int kNumberLength = 15;

} // namespace

ItemWindow::ItemWindow(Storage& storage, Session& session, Messenger& messenger, const char* name,
                       QWidget* parent)
    : QDialog(parent), m_storage(storage), m_session(session), m_messenger(messenger), m_lookup(storage) {
    // Each subclass passes its own object name.
    setObjectName(name);
    // Together with the layout's SetFixedSize in stack, this keeps the dialog at a fixed size.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    buildControls();
}

void ItemWindow::buildControls() {
    // The names' widths and key filters are each window's: they follow where the names come from.
    m_surname = namedLineEdit("surname");
    m_firstName = namedLineEdit("firstName");
    m_patronymic = namedLineEdit("patronymic");
    m_vip = new QCheckBox("VIP");
    m_vip->setObjectName("vip");
    m_phone = namedLineEdit("phone");
    // The phone takes digits only, up to kPhoneLength characters.
    setUpField(m_phone, kPhoneLength, KeyFilter::Digit, false);

    m_number = namedLineEdit("itemNumber");
    m_category = new QComboBox;
    m_category->setObjectName("category");
    m_notice = new QComboBox;
    m_notice->setObjectName("notice");
    m_weight = namedLineEdit("weight");
    m_cashOnDelivery = namedLineEdit("cashOnDelivery");
    m_declaredValue = namedLineEdit("declaredValue");
    // Weight, cash on delivery and declared value take decimals of up to 15 characters.
    for (QLineEdit* number : {m_weight, m_cashOnDelivery, m_declaredValue})
        setUpField(number, kNumberLength, KeyFilter::Decimal, false);
    m_marks = new QComboBox;
    m_marks->setObjectName("specialMarks");
    m_postage = namedLineEdit("postage");
    m_postage->setReadOnly(true);
    m_fragile = new QCheckBox("\"Осторожно!\"");
    m_fragile->setObjectName("fragile");
    for (QWidget* widget : std::initializer_list<QWidget*>{m_vip, m_category, m_notice, m_marks, m_fragile})
        enterMovesFocus(widget);

    // The number is given by the list, never typed.
    m_numberGroup = captionedGroup("numberGroup", "Номер ПО", m_number);
    m_numberGroup->setEnabled(false);
    m_categoryGroup = captionedGroup("categoryGroup", "Категория ПО", m_category);
    m_noticeGroup = captionedGroup("noticeGroup", "Уведомление", m_notice);
    m_weightGroup = captionedGroup("weightGroup", list_messages::kWeightCaption, m_weight);
    m_cashOnDeliveryGroup =
        captionedGroup("cashOnDeliveryGroup", list_messages::kCashOnDeliveryCaption, m_cashOnDelivery);
    m_declaredValueGroup =
        captionedGroup("declaredValueGroup", list_messages::kDeclaredValueCaption, m_declaredValue);
    m_marksGroup = captionedGroup("specialMarksGroup", "Особые отметки", m_marks);
    m_postageGroup = captionedGroup("postageGroup", "Стоимость ПО", m_postage);

    m_compute = new QPushButton("Нажать !!!");
    m_compute->setObjectName("compute");
    m_ok = new QPushButton("Ok");
    m_ok->setObjectName("ok");
    m_next = new QPushButton("Следующее");
    m_next->setObjectName("next");
    // Stays off until prepare enables it, which it does only for a new item.
    m_next->setEnabled(false);
    m_cancel = new QPushButton("Cancel");
    m_cancel->setObjectName("cancel");

    // Vruch and Strana hold on/off codes, set in the record as soon as the box changes.
    connect(m_vip, &QCheckBox::toggled, this,
            [this](bool on) { m_record.Vruch = on ? codes::kOn : codes::kOff; });
    connect(m_fragile, &QCheckBox::toggled, this,
            [this](bool on) { m_record.Strana = on ? codes::kOn : codes::kOff; });
    // The category goes into the session's pricing context as well as into the record, so the
    // price is computed with it.
    connect(m_category, &QComboBox::activated, this, [this] {
        m_session.pricing.category = chosenKey(m_category);
        m_record.Otpr = chosenKey(m_category);
    });
    connect(m_notice, &QComboBox::activated, this, &ItemWindow::noticeChosen);
    // noticeChosen runs when a notice is chosen and again as soon as the focus leaves the box.
    onExit(m_notice, ExitTiming::AtOnce, [this] { noticeChosen(); });
    connect(m_marks, &QComboBox::activated, this, [this] { m_record.Pravit = chosenKey(m_marks); });
    // The declared value follows cash on delivery on every change and again when the field is
    // left.
    connect(m_cashOnDelivery, &QLineEdit::textChanged, this, &ItemWindow::cashOnDeliveryChanged);
    onExit(m_cashOnDelivery, ExitTiming::AtOnce, [this] { cashOnDeliveryChanged(); });
    const std::pair<QLineEdit*, ItemNumberField> numbers[] = {
        {m_weight, ItemNumberField::Weight},
        {m_cashOnDelivery, ItemNumberField::CashOnDelivery},
        {m_declaredValue, ItemNumberField::DeclaredValue}};
    // Each amount is checked against the list's limits once the focus has settled elsewhere. A
    // refused amount shows its message and takes the focus back; an accepted one goes on to
    // numberAccepted.
    for (const auto& [field, what] : numbers)
        onExit(field, ExitTiming::Settled, [this, field, what] {
            std::optional<double> value;
            if (readNumber(field, what, value))
                numberAccepted(field);
        });
    // The phone is judged once the focus has settled, and only on the item the operator left it on: a click
    // on "Следующее" puts the next item, with its empty phone, on the window before that.
    onExit(m_phone, ExitTiming::AtOnce, [this] { m_phoneLeftFor = m_itemSerial; });
    // m_itemSerial grows with each item loaded, so a check that settles after "Следующее" has
    // loaded the next item does nothing.
    onExit(m_phone, ExitTiming::Settled, [this] {
        if (m_phoneLeftFor == m_itemSerial)
            phoneLeft();
    });
    connect(m_compute, &QPushButton::clicked, this, &ItemWindow::compute);
    connect(m_ok, &QPushButton::clicked, this, &ItemWindow::confirm);
    connect(m_next, &QPushButton::clicked, this, &ItemWindow::saveAndNext);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Each name gets a column with its caption above the field and its own stretch factor. The third
// row, with VIP and the phone, spans all the name columns.
QGroupBox* ItemWindow::addresseeGroup(std::initializer_list<std::tuple<const char*, QLineEdit*, int>> names) {
    auto* addressee = new QGroupBox("Адресат");
    addressee->setObjectName("addresseeGroup");
    auto* layout = new QGridLayout(addressee);
    int column = 0;
    for (auto [caption, edit, stretch] : names) {
        layout->addWidget(new QLabel(caption), 0, column);
        layout->addWidget(edit, 1, column);
        layout->setColumnStretch(column++, stretch);
    }
    auto* phone = new QHBoxLayout;
    phone->addWidget(m_vip);
    phone->addStretch();
    phone->addWidget(new QLabel("Телефон"));
    phone->addWidget(redLabel("+"));
    phone->addWidget(m_phone);
    layout->addLayout(phone, 2, 0, 1, column);
    return addressee;
}

QGridLayout* ItemWindow::twoColumns(std::initializer_list<QWidget*> left,
                                    std::initializer_list<QWidget*> right) {
    auto* grid = new QGridLayout;
    // The longer list sets the number of rows. For example, three widgets on the left and two on
    // the right give three rows, the last with its right cell empty.
    const int rows = int(std::max(left.size(), right.size()));
    for (int row = 0; row < rows; ++row) {
        if (row < int(left.size()))
            grid->addWidget(left.begin()[row], row, 0);
        if (row < int(right.size()))
            grid->addWidget(right.begin()[row], row, 1);
    }
    return grid;
}

QHBoxLayout* ItemWindow::computeRow() {
    auto* row = new QHBoxLayout;
    row->addWidget(m_fragile);
    row->addStretch();
    row->addWidget(m_compute);
    return row;
}

QHBoxLayout* ItemWindow::buttonRow() {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* button : {m_ok, m_next, m_cancel})
        row->addWidget(button);
    return row;
}

void ItemWindow::stack(QWidget* addressee, QWidget* address, QLayout* item,
                       std::initializer_list<QLayout*> rows) {
    auto* layout = new QVBoxLayout(this);
    // The dialog takes the size its layout asks for and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(addressee);
    layout->addWidget(address);
    layout->addLayout(item);
    for (QLayout* row : rows)
        layout->addLayout(row);
}

// Links consecutive pairs only: {a, b, c} sets a before b and b before c.
void ItemWindow::chainTabOrder(std::initializer_list<QWidget*> order) {
    QWidget* previous = nullptr;
    for (QWidget* widget : order) {
        if (previous)
            setTabOrder(previous, widget);
        previous = widget;
    }
}

// EveryChange reacts to programmatic changes as well, such as filling in an item. The other mode
// connects textEdited, activated and clicked, which fire only on the operator's own edits.
void ItemWindow::watchPriceInputs(PriceWatch watch) {
    const bool every = watch == PriceWatch::EveryChange;
    for (QLineEdit* field : {m_weight, m_cashOnDelivery, m_declaredValue})
        connect(field, every ? &QLineEdit::textChanged : &QLineEdit::textEdited, this,
                &ItemWindow::priceInputChanged);
    for (QComboBox* box : {m_category, m_notice, m_marks})
        connect(box, every ? &QComboBox::currentIndexChanged : &QComboBox::activated, this,
                &ItemWindow::priceInputChanged);
    for (QCheckBox* box : {m_fragile, m_vip})
        connect(box, every ? &QCheckBox::toggled : &QCheckBox::clicked, this, &ItemWindow::priceInputChanged);
}

// ---- opening

void ItemWindow::prepare(const ItemRecord& record, const ListHeader& list, const QString& caption) {
    // m_storedAny starts false on each opening, and "Следующее" is offered only for a new item.
    setWindowTitle(caption);
    m_list = list;
    m_storedAny = false;
    m_next->setEnabled(record.isNew());
    // The code lists are filled before the item is loaded, so showItem can select the record's
    // codes in them.
    guarded(m_messenger, this, [&] { loadChoices(); });
    loadItem(record);
}

void ItemWindow::loadChoices() {
    fillCodes(m_category, categories(m_storage));
    fillCodes(m_notice, notices(m_storage));
    fillCodes(m_marks, specialMarks(m_storage));
}

void ItemWindow::loadItem(const ItemRecord& record) {
    m_record = record;
    // Invalidates any phone check still pending for the item shown before.
    ++m_itemSerial;
    showItem(record);
}

void ItemWindow::showItemFields(const ItemRecord& record) {
    m_number->setText(record.Nom ? QString::number(*record.Nom) : QString());
    selectCode(m_category, record.Otpr);
    selectCode(m_marks, record.Pravit);
    // Special marks are open only on a domestic list whose item goes with a registered notice.
    m_marksGroup->setEnabled(m_list.N_po == codes::kDomestic && record.Uved == codes::kRegisteredNotice);
    m_weight->setText(storedNumberText(record.Mas));
    m_declaredValue->setText(storedNumberText(record.Cena));
    m_cashOnDelivery->setText(storedNumberText(record.Np));
}

void ItemWindow::keyPressEvent(QKeyEvent* event) {
    // Escape with no modifiers, once the entries differ from m_entriesShown, asks first. Answering
    // no swallows the key and the window stays; otherwise QDialog's handling closes it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier &&
        entries() != m_entriesShown && !m_messenger.questionYesNo(this, list_messages::kDropItemQuestion)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// A snapshot for comparison: the subclass's own entries, then the field texts, the combo indices
// and the check boxes as "1" or "0".
QStringList ItemWindow::entries() const {
    QStringList shown = ownEntries();
    for (const QLineEdit* field : {m_surname, m_firstName, m_patronymic, m_phone, m_weight, m_cashOnDelivery,
                                   m_declaredValue, m_postage})
        shown << field->text();
    for (const QComboBox* box : {m_category, m_notice, m_marks})
        shown << QString::number(box->currentIndex());
    for (const QCheckBox* box : {m_vip, m_fragile})
        shown << (box->isChecked() ? "1" : "0");
    return shown;
}

void ItemWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only a show requested by the program reactivates the window; show events from the window
    // system, such as a restore, do not.
    if (!event->spontaneous())
        FormActivate();
}

// ---- the item

void ItemWindow::showPrice(std::optional<double> summa) {
    // The price goes into the record's Summa as well as the field; none clears both.
    m_record.Summa = summa;
    m_postage->setText(summa ? fixedNumberText(*summa) : QString());
}

void ItemWindow::dropPrice() {
    m_record.Summa.reset();
    m_postage->clear();
}

void ItemWindow::marksFollowNotice(bool registered) {
    m_marksGroup->setEnabled(registered);
    if (registered)
        return;
    // The reset is made with the box's signals blocked, so neither the marks handler nor
    // priceInputChanged runs for it. The record's Pravit is set here instead: the first entry's
    // key, or none when the list is empty.
    QSignalBlocker blocker(m_marks);
    m_marks->setCurrentIndex(m_marks->count() > 0 ? 0 : -1);
    if (m_marks->count() > 0)
        m_record.Pravit = chosenKey(m_marks);
    else
        m_record.Pravit.reset();
}

void ItemWindow::cashOnDeliveryChanged() {
    // The declared value is worked out from both texts and from whether the list has Npnoc on, and
    // the field is written only when it differs.
    const QString value =
        declaredValueText(m_declaredValue->text(), m_cashOnDelivery->text(), m_list.Npnoc == codes::kOn);
    if (m_declaredValue->text() != value)
        m_declaredValue->setText(value);
}

// Reads the fields as they are shown rather than from m_record; the caller supplies the country
// group.
PostalItem ItemWindow::shownItem(int countryGroup) const {
    return {.Mas = SafeStrToFloat(m_weight->text().trimmed()),
            .Cena = SafeStrToFloat(m_declaredValue->text().trimmed()),
            .Strana = m_fragile->isChecked() ? codes::kOn : codes::kOff,
            .Uved = chosenKey(m_notice),
            .Otpr = chosenKey(m_category),
            .N_tpo = countryGroup,
            .Vruch = m_vip->isChecked() ? codes::kOn : codes::kOff};
}

int ItemWindow::chosenMark() const {
    // Gives 0 when the marks are off or the shown entry is blank, so no mark is priced or stored
    // then.
    const bool marked = m_marksGroup->isEnabled() && !m_marks->currentText().trimmed().isEmpty();
    return marked ? chosenKey(m_marks) : 0;
}

void ItemWindow::phoneLeft() {
    if (m_phone->isEnabled())
        checkPhone();
}

bool ItemWindow::checkPhone() {
    const QString phone = m_phone->text().trimmed();
    // An empty phone passes only when the window allows one; anything else has to be a full
    // number. What passes is stored trimmed in TEL_POL.
    if (!(phone.isEmpty() && emptyPhoneAllowed()) && !isFullPhone(m_phone->text())) {
        refuse(reference_messages::kPhoneRefusal, m_phone);
        return false;
    }
    m_record.TEL_POL = phone;
    return true;
}

bool ItemWindow::readNumber(QLineEdit* field, ItemNumberField what, std::optional<double>& value) {
    try {
        // value is assigned only when the text is accepted; a refused text leaves it as it was.
        value = enteredNumber(field->text(), what, numberLimits());
        return true;
    } catch (const UserError& e) {
        refuse(e.message(), field);
        return false;
    }
}

void ItemWindow::refuse(const QString& text, QWidget* focus) {
    m_messenger.information(this, text);
    focus->setFocus();
}

void ItemWindow::selectTail(QLineEdit* field) {
    const int length = int(field->text().size());
    // Selects what follows the typed prefix, clamped to the text. For example, after 3 typed
    // characters in a 6-character completion, characters 3 to 5 are selected, so further typing
    // replaces them.
    const int typed = std::min(m_typedLength, length);
    field->setSelection(typed, length - typed);
}

void ItemWindow::showCompletion(QLineEdit* field, const QString& text) {
    field->setText(text);
    selectTail(field);
    field->setFocus();
}

// ---- saving

bool ItemWindow::save() {
    // The first check that fails shows its message, puts the focus on its field and stops the
    // save.
    if (m_surname->text().trimmed().isEmpty()) {
        refuse(list_messages::kSurnameMissing, m_surname);
        return false;
    }
    ItemNumbers numbers;
    if (!readNumber(m_weight, ItemNumberField::Weight, numbers.weight) ||
        !readNumber(m_cashOnDelivery, ItemNumberField::CashOnDelivery, numbers.cashOnDelivery) ||
        !readNumber(m_declaredValue, ItemNumberField::DeclaredValue, numbers.declaredValue))
        return false;
    try {
        checkDeclaredValue(numbers.declaredValue, numbers.cashOnDelivery, m_list.Npnoc == codes::kOn);
    } catch (const UserError& e) {
        refuse(e.message(), m_declaredValue);
        return false;
    }
    // The phone shown is the item's: a phone the operator never left is judged now.
    if (m_phone->isEnabled() && !checkPhone())
        return false;
    // None means the subclass refused the item; it stays on the window to be corrected.
    const std::optional<ItemRecord> stored = store(numbers);
    if (!stored)
        return false;
    // The stored record carries its I_nom, so saving again writes over the same item.
    m_record = *stored;
    m_storedAny = true;
    return true;
}

void ItemWindow::confirm() {
    if (save())
        accept();
}

void ItemWindow::saveAndNext() {
    if (!save())
        return;
    // The new record takes the list's next number, and startNext shows it in place of the saved
    // one.
    guarded(m_messenger, this, [&] { startNext(newItemRecord(m_storage, m_session, m_list)); });
}
