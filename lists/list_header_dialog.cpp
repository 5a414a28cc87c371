/*
 * Lets the operator enter a new list header or edit a stored one, and keeps the session's current
 * kind, direction and payment mode (CurPo, CurNapr, CurOplata) in step with the choices on the
 * dialog. A prepare call (prepareNewList or prepareEdit) fills the fields and the dialog's state,
 * and each showing then runs FormActivate. FormActivate sets the payment boxes from the opening
 * payment mode and locks the kind and direction of an edited list that has items. "Ok" checks the
 * header, refuses a number any list holds, then creates or changes the list and accepts. "Список"
 * creates the list through ClientList and hands it to the client list window; m_stored tells the
 * caller whether a list was kept, and done resets the session's kind and direction on every close.
 */
#include "lists/list_header_dialog.h"

#include "core/codes.h"
#include "core/common.h"
#include "core/errors.h"
#include "core/session.h"
#include "lists/client_list.h"
#include "lists/client_list_window.h"
#include "lists/list_messages.h"
#include "widgets/handler_guard.h"
#include "widgets/messenger.h"
#include "widgets/widget_messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Wraps one control in a titled group with tight margins; the group owns the layout, and the
// layout holds the content.
QGroupBox* group(const QString& title, QWidget* content) {
    auto* box = new QGroupBox(title);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(6, 2, 6, 4);
    layout->addWidget(content);
    return box;
}

} // namespace

TForm6::TForm6(Storage& storage, Session& session, Messenger& messenger, QWidget* parent)
    : QDialog(parent), m_storage(storage), m_session(session), m_messenger(messenger) {
    setObjectName("TForm6");
    setWindowTitle("Реквизиты списка");
    // A single border and no close button: the dialog ends through its buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    buildControls();
    setFixedSize(348, 284);
}

void TForm6::buildControls() {
    m_number = new QLineEdit;
    m_number->setObjectName("Edit1");
    // Nine digits always fit the list number field.
    m_number->setMaxLength(9);
    m_date = new QDateEdit(QDate::currentDate());
    m_date->setObjectName("DEdit1");
    m_date->setDisplayFormat("dd.MM.yyyy");
    m_date->setCalendarPopup(true);
    m_kind = new QComboBox;
    m_kind->setObjectName("LEdit1");
    m_direction = new QComboBox;
    m_direction->setObjectName("LEdit2");
    m_stamps = new QCheckBox("Оплачено марками");
    m_stamps->setObjectName("CBox1");
    m_service = new QCheckBox("Служебное");
    m_service->setObjectName("CBox2");
    m_contract = new QCheckBox("Договорной тариф");
    m_contract->setObjectName("CheckBox1");
    // Starts disabled; LEdit1CloseUp enables it once a kind with a contract price is chosen.
    m_contract->setEnabled(false);
    m_cashOnDelivery = new QCheckBox("Наложенный платеж без");
    m_cashOnDelivery->setObjectName("CheckBox2");
    m_ok = new QPushButton("Ok");
    m_ok->setObjectName("BitBtn1");
    m_ok->setDefault(true);
    m_clientList = new QPushButton("Список");
    m_clientList->setObjectName("BitBtn3");
    // Starts disabled; allowClientList enables it once the kind and direction chosen allow a
    // client list and NoAdrControl is not kOn.
    m_clientList->setEnabled(false);
    m_cancel = new QPushButton(widget_messages::standardCancel());
    m_cancel->setObjectName("BitBtn2");

    auto* listFields = new QWidget;
    auto* listLayout = new QGridLayout(listFields);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(new QLabel("№ списка"), 0, 0);
    listLayout->addWidget(m_number, 0, 1);
    listLayout->addWidget(new QLabel("Дата"), 0, 2);
    listLayout->addWidget(m_date, 0, 3);

    auto* payment = new QWidget;
    auto* paymentLayout = new QHBoxLayout(payment);
    paymentLayout->setContentsMargins(0, 0, 0, 0);
    paymentLayout->addWidget(m_stamps);
    paymentLayout->addWidget(m_service);

    auto* cashOnDelivery = new QVBoxLayout;
    cashOnDelivery->setSpacing(0);
    cashOnDelivery->addWidget(m_cashOnDelivery);
    auto* cashOnDeliveryLine2 = new QLabel("объявленной ценности");
    cashOnDeliveryLine2->setIndent(20);
    cashOnDelivery->addWidget(cashOnDeliveryLine2);
    auto* flags = new QHBoxLayout;
    flags->addWidget(m_contract, 0, Qt::AlignTop);
    flags->addLayout(cashOnDelivery);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(m_clientList);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(3);
    layout->addWidget(group("Список", listFields));
    layout->addWidget(group("Вид ПО", m_kind));
    layout->addWidget(group("Направление ПО", m_direction));
    layout->addWidget(group("Оплата", payment));
    layout->addLayout(flags);
    layout->addLayout(buttons);

    // Tab goes through the fields from the top down, then the buttons left to right; each call
    // links one control to the next.
    QWidget* order[] = {m_number,   m_date,           m_kind, m_direction,  m_stamps, m_service,
                        m_contract, m_cashOnDelivery, m_ok,   m_clientList, m_cancel};
    for (size_t k = 1; k < std::size(order); ++k)
        setTabOrder(order[k - 1], order[k]);

    // The filter handles keys on these three: Enter moves on from each, and the number and
    // direction take digits only.
    m_number->installEventFilter(this);
    m_direction->installEventFilter(this);
    m_date->installEventFilter(this);

    // select and reloadLookups block these signals, so the prepare calls run LEdit1CloseUp
    // themselves where the kind's rules must apply.
    connect(m_kind, &QComboBox::currentIndexChanged, this, &TForm6::LEdit1CloseUp);
    connect(m_direction, &QComboBox::currentIndexChanged, this, &TForm6::LEdit2CloseUp);
    connect(m_stamps, &QCheckBox::toggled, this, &TForm6::DBCBox1Click);
    connect(m_service, &QCheckBox::toggled, this, &TForm6::CBox2Click);
    connect(m_ok, &QPushButton::clicked, this, &TForm6::BitBtn1Click);
    connect(m_clientList, &QPushButton::clicked, this, &TForm6::BitBtn3Click);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// ---- preparing

void TForm6::reloadLookups() {
    // Each entry's key goes in as its item data, and nothing is left chosen; signals stay blocked
    // so that no handler runs on a half-filled list.
    auto fill = [](QComboBox* box, const QList<LookupEntry>& entries) {
        QSignalBlocker blocker(box);
        box->clear();
        for (const LookupEntry& e : entries)
            box->addItem(e.text, e.key);
        box->setCurrentIndex(-1);
    };
    fill(m_kind, itemKinds(m_storage));
    fill(m_direction, directions(m_storage));
}

void TForm6::select(QComboBox* box, int key) {
    QSignalBlocker blocker(box);
    // findData gives -1 for a key not in the list, so such a key, like -1 itself, leaves nothing
    // chosen, and no change handler fires.
    box->setCurrentIndex(box->findData(key));
}

void TForm6::prepareNewList(const QString& number, int currentOplata) {
    setWindowTitle("Ввод нового списка");
    reloadLookups();
    m_number->setText(number);
    // After the reload no kind is chosen, so this applies the rules of kind 0: CurPo becomes 0 and
    // the contract box is disabled.
    LEdit1CloseUp();
    m_clientList->show();
    m_cashOnDelivery->setChecked(false);
    m_openingOplata = currentOplata;
    m_hasItems = false;
    // No stored row yet; ListOk or BitBtn3Click fill it once the list is created.
    m_listRow = -1;
    m_stored = false;
}

void TForm6::prepareEdit(qint64 rowId, const ListHeader& header, bool hasItems) {
    setWindowTitle("Редактирование списка");
    m_clientList->hide();
    reloadLookups();
    m_number->setText(QString::number(header.List));
    // An invalid stored date leaves the date the field already showed.
    if (header.Date.isValid())
        m_date->setDate(header.Date);
    select(m_kind, header.Pr);
    LEdit1CloseUp();
    // The kind's rules above clear the direction of a parcel list; an edited list shows its own.
    select(m_direction, header.N_po);
    // Checked here, but header() counts it only while LEdit1CloseUp keeps the box enabled.
    m_contract->setChecked(header.Dog == 1);
    m_cashOnDelivery->setChecked(header.Npnoc == codes::kOn);
    m_openingOplata = header.Oplata;
    m_hasItems = hasItems;
    m_listRow = rowId;
    m_stored = false;
}

ListHeader TForm6::header() const {
    ListHeader h;
    h.List = SafeStrToInt(m_number->text().trimmed());
    h.Date = m_date->date();
    h.Pr = chosenKind();
    h.N_po = chosenDirection();
    // Stamps win over service mail: stamps checked gives 1, service mail alone 2, neither 0.
    h.Oplata = m_stamps->isChecked() ? 1 : m_service->isChecked() ? 2 : 0;
    // A contract box left checked from an earlier use counts only where the kind
    // has a contract price: a disabled box cannot be cleared by the operator.
    h.Dog = m_contract->isChecked() && m_contract->isEnabled() ? 1 : 0;
    h.Npnoc = m_cashOnDelivery->isChecked() ? 1 : 0;
    return h;
}

int TForm6::chosenKind() const {
    return m_kind->currentIndex() >= 0 ? m_kind->currentData().toInt() : 0;
}

int TForm6::chosenDirection() const {
    // A parcel list's direction reads as 1 whatever the disabled direction box shows.
    if (chosenKind() == codes::kParcelKind)
        return 1;
    return m_direction->currentIndex() >= 0 ? m_direction->currentData().toInt() : 0;
}

bool TForm6::stampsAllowed() const {
    int kind = chosenKind();
    // Stamps are never offered for parcels or express items.
    return kind != codes::kParcelKind && kind != codes::kExpressKind;
}

bool TForm6::foreignExpress() const {
    int direction = chosenDirection();
    // Express items to the CIS or far abroad are refused by every check that calls this.
    return chosenKind() == codes::kExpressKind &&
           (direction == codes::kCis || direction == codes::kFarAbroad);
}

void TForm6::allowClientList(bool allowed) {
    // Kept so that BitBtn3Click can give the button back its last state after a failed start.
    m_clientListAllowed = allowed;
    m_clientList->setEnabled(allowed);
}

// Shows the reason, then puts the focus on the control the operator must correct.
void TForm6::refuse(const QString& text, QWidget* focus) {
    m_messenger.information(this, text);
    focus->setFocus();
}

// ---- while the dialog is open

void TForm6::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs after Qt's own show handling, on each showing of the dialog.
    FormActivate();
}

void TForm6::FormActivate() {
    // Both boxes are cleared first, so that each handler sees at most one checked.
    m_stamps->setChecked(false);
    m_service->setChecked(false);
    // toggled fires only on a change, so with both boxes already clear no handler would reset the
    // mode; it is set here instead.
    m_session.CurOplata = codes::kNoPaymentMode;
    // Stamps come back only where the kind allows them; each check fires its handler, which sets
    // CurOplata and disables the other box.
    m_stamps->setChecked(m_openingOplata == codes::kPaidByStamps && stampsAllowed());
    m_service->setChecked(m_openingOplata == codes::kOfficialMail);
    m_ok->setEnabled(true);
    m_cancel->setEnabled(true);
    allowClientList(false);
    // An edited list with items keeps its kind and direction; a parcel list's direction stays
    // disabled in any case.
    bool locked = m_session.ListMode == codes::kEditing && m_hasItems;
    m_kind->setEnabled(!locked);
    m_direction->setEnabled(!locked && chosenKind() != codes::kParcelKind);
    m_number->setFocus();
}

void TForm6::DBCBox1Click() {
    // Checking stamps sets the mode to stamps and locks service mail; clearing it sets no mode and
    // frees the service box.
    bool checked = m_stamps->isChecked();
    m_session.CurOplata = checked ? codes::kPaidByStamps : codes::kNoPaymentMode;
    m_service->setEnabled(!checked);
}

void TForm6::CBox2Click() {
    bool checked = m_service->isChecked();
    m_session.CurOplata = checked ? codes::kOfficialMail : codes::kNoPaymentMode;
    // The stamps box comes back only where the kind allows stamps.
    m_stamps->setEnabled(!checked && stampsAllowed());
}

void TForm6::LEdit1CloseUp() {
    // Each change of the kind first withdraws the client list; the steps below offer it again
    // where the new choice allows.
    allowClientList(false);
    const int kind = chosenKind();
    m_session.CurPo = kind;
    // Parcels and express items are never paid by stamps: a box checked for an
    // earlier kind is cleared, since a disabled box could not be cleared by hand.
    if (!stampsAllowed())
        m_stamps->setChecked(false);
    m_stamps->setEnabled(stampsAllowed() && !m_service->isChecked());
    // A foreign express choice is refused and the client list stays withdrawn; otherwise it is
    // offered once a direction is chosen and NoAdrControl is not kOn.
    if (foreignExpress()) {
        refuse(list_messages::kNotProcessed, m_kind);
    } else if (m_direction->currentIndex() >= 0 && m_session.NoAdrControl != codes::kOn) {
        allowClientList(true);
    }
    if (kind == codes::kParcelKind) {
        // Parcels go within the country only.
        select(m_direction, -1);
        m_direction->setEnabled(false);
        // Parcels need no direction, so the client list is offered on the kind alone.
        allowClientList(m_session.NoAdrControl != codes::kOn);
        m_session.CurNapr = codes::kDomestic;
    } else {
        // Only a new list's direction box is enabled again here; an edited list keeps what
        // FormActivate decided.
        if (m_session.ListMode == codes::kAdding)
            m_direction->setEnabled(true);
        m_session.CurNapr = chosenDirection();
    }
    // The box is enabled or disabled here, never cleared.
    m_contract->setEnabled(kind != 0 && contractPriceAvailable(m_storage, kind));
}

void TForm6::LEdit2CloseUp() {
    // The session's direction follows the box; for a parcel kind chosenDirection gives 1.
    m_session.CurNapr = chosenDirection();
    if (foreignExpress()) {
        allowClientList(false);
        refuse(list_messages::kNotProcessed, m_direction);
    } else {
        allowClientList(m_kind->currentIndex() >= 0 && m_session.NoAdrControl != codes::kOn);
    }
}

bool TForm6::checkHeader() {
    // The checks run in this order, and the first that fails refuses with the focus on its field.
    if (m_number->text().trimmed().isEmpty()) {
        refuse(list_messages::kNumberMissing, m_number);
        return false;
    }
    // Refused for a new list and an edited one alike.
    if (foreignExpress()) {
        refuse(list_messages::kNotProcessed, m_direction);
        return false;
    }
    // Only a new list takes its kind and direction from the dialog.
    if (m_session.ListMode == codes::kAdding && chosenKind() == 0) {
        refuse(list_messages::kKindMissing, m_kind);
        return false;
    }
    if (m_session.ListMode == codes::kAdding && chosenDirection() == 0) {
        refuse(list_messages::kDirectionMissing, m_direction);
        return false;
    }
    return true;
}

bool TForm6::ListOk() {
    // createList and changeList commit only at their end, so when either throws, guarded returns
    // false and the stored lists are as before; createList's row becomes m_listRow.
    const bool stored = guarded(m_messenger, this, [&] {
        if (m_session.ListMode == codes::kAdding)
            m_listRow = createList(m_storage, header());
        else
            changeList(m_storage, m_listRow, m_session.OldList, header());
    });
    if (!stored) {
        m_number->setFocus();
        return false;
    }
    m_stored = true;
    return true;
}

void TForm6::BitBtn1Click() {
    if (!checkHeader())
        return;
    // A number is given to one list only, whoever's taxpayer number the lists carry.
    const QString number = m_number->text().trimmed();
    // A new list always counts as renumbered; an edited one only when its number differs from
    // OldList. Editing list 12 and leaving 12 skips the lookup; changing it to 13 while a list 13
    // exists is refused.
    const bool renumbered =
        m_session.ListMode != codes::kEditing || SafeStrToInt(number) != m_session.OldList;
    bool taken = false;
    // The lookup runs inside the guard: a failed read ends the click with nothing stored, and
    // createList checks the number again within its transaction.
    if (!guarded(m_messenger, this,
                 [&] { taken = renumbered && listExists(m_storage, SafeStrToInt(number)); }))
        return;
    if (taken) {
        refuse(list_messages::numberTaken(number), m_number);
        return;
    }
    if (ListOk())
        accept();
}

void TForm6::BitBtn3Click() {
    if (!checkHeader())
        return;
    const QString number = m_number->text().trimmed();
    // The shared search options are those of a prefix search; on the whole-number
    // list number the comparison is exact all the same.
    m_session.LocateOpt = {true, true};
    if (listExists(m_storage, SafeStrToInt(number))) {
        refuse(list_messages::numberTaken(number), m_number);
        return;
    }
    // The buttons stay disabled while the client list runs and are restored below only when the
    // start fails.
    for (QPushButton* button : {m_ok, m_clientList, m_cancel})
        button->setEnabled(false);
    // The list exists before any client is chosen for it, and the staging table is
    // this list's alone until the window below ends.
    std::unique_ptr<ClientList> creation;
    if (!guarded(m_messenger, this,
                 [&] { creation = ClientList::start(m_storage, m_session.DataPath, header()); })) {
        // "Список" takes back its last state rather than being enabled outright.
        m_ok->setEnabled(true);
        m_cancel->setEnabled(true);
        allowClientList(m_clientListAllowed);
        m_number->setFocus();
        return;
    }
    m_listRow = creation->listRow();
    // The window is made on the first use, as a child of this dialog, and reused on later clicks.
    if (!m_clientListWindow)
        m_clientListWindow = new TForm3(m_storage, m_session, m_messenger, this);
    // Saved, the list stays with its items; cancelled, it is gone again.
    m_stored = m_clientListWindow->run(std::move(creation));
    // The dialog closes with reject either way; m_stored, not the result, tells the caller whether
    // the list was kept.
    reject();
}

bool TForm6::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Enter and Return move the focus to the next control and are consumed, so they never press
    // the default "Ok".
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        focusNextChild();
        return true;
    }
    // The number and the direction take digits only.
    bool digitsOnly = watched == m_number || watched == m_direction;
    const QString text = key->text();
    // Only a single printable character is judged, and a null result from DigitKeyFilter drops the
    // key; Backspace, arrows and other keys without printable text pass.
    if (digitsOnly && text.size() == 1 && text[0].isPrint() && DigitKeyFilter(text[0]).isNull())
        return true;
    return QDialog::eventFilter(watched, event);
}

void TForm6::done(int result) {
    // A new list that was not confirmed leaves no number behind.
    if (result != Accepted && m_session.ListMode == codes::kAdding)
        m_number->clear();
    // The kind and direction of the current list are read afresh from the lists grid.
    m_session.CurPo = 0;
    m_session.CurNapr = 0;
    // The session fields are reset before QDialog::done, so the caller sees them cleared when the
    // dialog ends.
    QDialog::done(result);
}
