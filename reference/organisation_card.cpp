/*
 * Builds the organisation card dialog, fills it from a record, and on OK checks, stores and
 * applies what was typed. addOrganisation and editOrganisation set m_rowId, fill the fields
 * through showRecord and then run the dialog. BitBtn1Click reads the fields back through
 * organisation() and either refuses with the first CloseForm failure and focuses its field, or
 * stores the record and passes its switches to the session. The phone is also checked whenever the
 * user leaves it, and the addressee-control box writes to the session as soon as it is clicked.
 * showRecord must run before the dialog shows, because FormActivate reads the stored
 * automatic-accounts switch that it saves.
 */
#include "reference/organisation_card.h"

#include "core/codes.h"
#include "core/errors.h"
#include "core/session.h"
#include "reference/clients.h"
#include "reference/reference_messages.h"
#include "widgets/entry_fields.h"
#include "widgets/handler_guard.h"
#include "widgets/messenger.h"
#include "widgets/widget_messages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

TForm5::TForm5(Storage& storage, Messenger& messenger, Session& session, QWidget* parent)
    : QDialog(parent), m_storage(storage), m_messenger(messenger), m_session(session),
      m_organisations(storage) {
    setObjectName("TForm5");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    // Each text field gets its maximum length and key filter through setUpField.
    auto field = [this](const char* name, int length, KeyFilter filter = KeyFilter::Any) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        setUpField(edit, length, filter, false);
        return edit;
    };
    auto box = [this](const char* name, const QString& caption) {
        auto* check = new QCheckBox(caption, this);
        check->setObjectName(name);
        // enterMovesFocus lets Enter move on from a check box as well.
        enterMovesFocus(check);
        return check;
    };
    m_unn = field("unn", 9);
    m_okpo = field("okpo", 9);
    m_name = field("name", 100);
    m_postcode = field("postcode", 9);
    m_settlement = field("settlement", 25);
    m_region = field("region", 22);
    m_district = field("district", 18);
    m_street = field("street", 50);
    m_house = field("house", 8);
    m_block = field("block", 2);
    // The phone takes digits only, at most kPhoneLength of them; its object name DBEdit1 matches
    // its exit handler.
    m_phone = field("DBEdit1", kPhoneLength, KeyFilter::Digit);
    m_email = field("email", 100);
    m_bankCode = field("bankCode", 11);
    m_account = field("account", 28);
    m_bankName = field("bankName", 100);
    // The discount takes decimal input of up to 12 characters, and CloseForm then checks its
    // range.
    m_discount = field("discount", 12, KeyFilter::Decimal);
    m_autoAccounts = box("autoAccounts", "Автоматическое формирование Л/С");
    m_noAddresseeControl = box("DBCBox2", "Отключить контроль адресата при вводе нового ПО");
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("BitBtn1");
    auto* cancel = new QPushButton(widget_messages::standardCancel(), this);
    cancel->setObjectName("cancel");
    m_budget = box("budget", "Бюджетная организация");
    m_vipContract = box("vipContract", "Спецдоговор по VIP");

    auto* layout = new QGridLayout(this);
    auto row = [this](QGridLayout* grid, int r, int c, const QString& caption, QWidget* widget,
                      int span = 1) {
        grid->addWidget(new QLabel(caption, this), r, c);
        grid->addWidget(widget, r, c + 1, 1, span);
    };
    row(layout, 0, 0, "УНН", m_unn);
    row(layout, 0, 2, "ОКПО", m_okpo);
    row(layout, 1, 0, "Организация", m_name, 3);
    auto* address = new QGroupBox("Юридический адрес", this);
    auto* addressLayout = new QGridLayout(address);
    row(addressLayout, 0, 0, "Индекс", m_postcode);
    row(addressLayout, 0, 2, "Населенный пункт", m_settlement, 3);
    row(addressLayout, 1, 0, "Область", m_region);
    row(addressLayout, 1, 2, "Район", m_district, 3);
    row(addressLayout, 2, 0, "Улица", m_street);
    row(addressLayout, 2, 2, "Дом", m_house);
    row(addressLayout, 2, 4, "Корпус", m_block);
    // Wide enough for kPhoneLength + 1 zeros, so a full number shows without scrolling beside the
    // "+" label in front of it.
    m_phone->setMinimumWidth(m_phone->fontMetrics().horizontalAdvance(QString(kPhoneLength + 1, '0')));
    auto* phone = new QHBoxLayout;
    phone->addWidget(new QLabel("+", this));
    phone->addWidget(m_phone);
    addressLayout->addWidget(new QLabel("Телефон", this), 3, 0);
    addressLayout->addLayout(phone, 3, 1);
    row(addressLayout, 3, 2, "Эл. адрес", m_email, 3);
    layout->addWidget(address, 2, 0, 1, 4);
    row(layout, 3, 0, "Код банка", m_bankCode);
    row(layout, 3, 2, "% скидки", m_discount);
    row(layout, 4, 0, "Р/счет", m_account, 3);
    row(layout, 5, 0, "Наименование банка", m_bankName, 3);
    layout->addWidget(m_autoAccounts, 6, 0, 1, 2);
    layout->addWidget(m_budget, 6, 2, 1, 2);
    layout->addWidget(m_noAddresseeControl, 7, 0, 1, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_vipContract);
    buttons->addStretch();
    // Neither button is auto-default, so Enter pressed in a field does not press OK or Cancel.
    for (QPushButton* button : {ok, cancel}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    layout->addLayout(buttons, 8, 0, 1, 4);

    // The tab order follows this list, each entry after the one before it; any field added to the
    // card needs its place here.
    QWidget* order[] = {m_unn,      m_okpo,    m_name,     m_postcode,   m_settlement,   m_region,
                        m_district, m_street,  m_house,    m_block,      m_phone,        m_email,
                        m_bankCode, m_account, m_bankName, m_discount,   m_autoAccounts, m_noAddresseeControl,
                        ok,         cancel,    m_budget,   m_vipContract};
    for (size_t k = 1; k < std::size(order); ++k)
        setTabOrder(order[k - 1], order[k]);
    setFixedSize(561, 395);

    // The phone is checked when the user leaves it, once focus has settled.
    onExit(m_phone, ExitTiming::Settled, [this] { DBEdit1Exit(); });
    // The addressee control reaches the session as soon as the box is clicked, whether or not the
    // card is then stored.
    connect(m_noAddresseeControl, &QCheckBox::clicked, this, &TForm5::DBCBox2Click);
    connect(ok, &QPushButton::clicked, this, &TForm5::BitBtn1Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TForm5::addOrganisation() {
    setWindowTitle("Ввод новой организации");
    // With no row, OK inserts a new record.
    m_rowId.reset();
    // A default Organisation leaves every field empty, every switch off and the stored
    // automatic-accounts switch at 0, which hides that box.
    showRecord(Organisation{});
    return exec() == Accepted;
}

bool TForm5::editOrganisation(qint64 rowId) {
    setWindowTitle("Редактирование организации");
    const std::optional<Organisation> stored = m_organisations.load(rowId);
    // A row that no longer loads is reported instead of the card being opened.
    if (!stored)
        throw UserError(reference_messages::kOrganisationGone);
    m_rowId = rowId;
    showRecord(*stored);
    return exec() == Accepted;
}

void TForm5::showRecord(const Organisation& o) {
    const std::pair<QLineEdit*, QString> texts[] = {{m_unn, o.UNN},           {m_okpo, o.Okpo},
                                                    {m_name, o.Firm_N},       {m_postcode, o.Ind},
                                                    {m_settlement, o.Gor_to}, {m_region, o.Obl_to},
                                                    {m_district, o.Raion_to}, {m_street, o.Ul_to},
                                                    {m_house, o.Dom_to},      {m_block, o.K_to},
                                                    {m_phone, o.TEL_OTPR},    {m_email, o.EL_ADR},
                                                    {m_bankCode, o.Kod},      {m_account, o.A_count},
                                                    {m_bankName, o.Bank},     {m_discount, o.P_discount}};
    for (const auto& [edit, text] : texts)
        edit->setText(text);
    // A box is checked only for a stored value of exactly 1.
    m_autoAccounts->setChecked(o.L_sh == 1);
    m_noAddresseeControl->setChecked(o.Prn_name == 1);
    m_budget->setChecked(o.B_Firm == 1);
    m_vipContract->setChecked(o.S_Dogovor);
    // Kept for FormActivate, which decides from it whether the automatic-accounts box shows.
    m_storedAutoAccounts = o.L_sh;
}

// The texts are taken as typed and untrimmed; CloseForm and store do the trimming.
Organisation TForm5::organisation() const {
    Organisation o;
    o.UNN = m_unn->text();
    o.Okpo = m_okpo->text();
    o.Firm_N = m_name->text();
    o.Kod = m_bankCode->text();
    o.A_count = m_account->text();
    o.Bank = m_bankName->text();
    o.P_discount = m_discount->text();
    o.Ind = m_postcode->text();
    o.Gor_to = m_settlement->text();
    o.Obl_to = m_region->text();
    o.Raion_to = m_district->text();
    o.Ul_to = m_street->text();
    o.Dom_to = m_house->text();
    o.K_to = m_block->text();
    o.TEL_OTPR = m_phone->text();
    o.EL_ADR = m_email->text();
    o.L_sh = m_autoAccounts->isChecked() ? 1 : 0;
    o.Prn_name = m_noAddresseeControl->isChecked() ? 1 : 0;
    o.B_Firm = m_budget->isChecked() ? 1 : 0;
    o.S_Dogovor = m_vipContract->isChecked();
    return o;
}

void TForm5::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only shows that the program causes, as exec does, run FormActivate; a show from the window
    // system, such as restoring the minimised window, leaves focus where it was.
    if (!event->spontaneous())
        FormActivate();
}

void TForm5::FormActivate() {
    // Automatic accounts are switched on with the data only; the card can only switch them off.
    m_autoAccounts->setVisible(m_storedAutoAccounts == 1);
    // Each opening starts at the UNN, the first field that CloseForm checks.
    m_unn->setFocus();
}

void TForm5::DBCBox2Click(bool checked) {
    // Written at once; after a successful OK, applyOrganisation sets it again from the card's box.
    m_session.NoAdrControl = checked ? codes::kOn : codes::kOff;
}

QWidget* TForm5::fieldOf(OrganisationField field) const {
    switch (field) {
    case OrganisationField::UNN:
        return m_unn;
    case OrganisationField::Firm_N:
        return m_name;
    case OrganisationField::Ind:
        return m_postcode;
    case OrganisationField::A_count:
        return m_account;
    case OrganisationField::P_discount:
        return m_discount;
    case OrganisationField::TEL_OTPR:
        return m_phone;
    }
    // Reached only for a value outside the enumeration, and falls back to the UNN, the first
    // field.
    return m_unn;
}

void TForm5::BitBtn1Click() {
    const Organisation o = organisation();
    // The first failed check is shown and its field takes focus, and nothing is stored.
    if (const std::optional<OrganisationRefusal> refusal = CloseForm(o)) {
        m_messenger.information(this, refusal->message);
        fieldOf(refusal->field)->setFocus();
        return;
    }
    // When guarded gives false, the card stays open for another try.
    if (!guarded(m_messenger, this, [&] {
            // m_rowId takes the stored row at once. If applying the switches then fails, a second
            // OK updates this record rather than inserting another.
            m_rowId = m_organisations.store(o, m_rowId);
            applyOrganisation(o, m_storage, m_session);
        }))
        return;
    accept();
}

void TForm5::DBEdit1Exit() {
    // Any text whose trimmed length is not kPhoneLength, an empty one included, is refused and
    // focus goes back to the phone.
    if (!isFullPhone(m_phone->text())) {
        m_messenger.information(this, reference_messages::kPhoneRefusal);
        m_phone->setFocus();
    }
}
