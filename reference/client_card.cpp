/*
 * Runs the client card dialog that adds, edits or creates clients in the client base. addClient,
 * editClient and addAddressee each set KlientEdit and the country filter, reset the card through
 * AddForm and run exec; the first non-spontaneous show then calls FormActivate, which loads the
 * country list. KlientPost checks the phone and the surname, gives the card an ID if it has none,
 * refuses a duplicate and stores through m_clients. Ok accepts after that, while "Следующий"
 * reloads the stored client so the next person keeps the same address. Key releases on the names,
 * country and settlement complete from m_lookup, and a miss while adding clears the fields that
 * depend on it. m_countryRow, m_tipN, m_postcodeFilter and m_keptAddress carry state from typing
 * and the postcode exit to storing.
 */
#include "reference/client_card.h"

#include "core/codes.h"
#include "core/common.h"
#include "core/errors.h"
#include "core/schema.h"
#include "core/session.h"
#include "reference/reference_messages.h"
#include "widgets/entry_fields.h"
#include "widgets/handler_guard.h"
#include "widgets/messenger.h"
#include "widgets/widget_messages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

// The longest text a client field takes: what the client base holds and, for the fields a client gives an
// item, what the item holds too, so that every client the card accepts can become an addressee.
int clientWidth(const char* field) {
    // The width is the smaller of the client column and the matching item column; the client's
    // Strana corresponds to the item's To_str. For example, a client width of 40 with an item
    // width of 30 gives 30. A field the item table lacks keeps the client width.
    const int width = schema::width(schema::Alias::Spo, "KLIENT", field);
    const QString itemField = QString(field) == "Strana" ? QString("To_str") : QString(field);
    const schema::Field* item = schema::table(schema::Alias::Dept, QString("Spo")).field(itemField);
    return item ? std::min(width, item->width) : width;
}

} // namespace

TForm2::TForm2(Storage& storage, Messenger& messenger, Session& session, QWidget* parent)
    : QDialog(parent), m_messenger(messenger), m_session(session), m_clients(storage), m_lookup(storage) {
    setObjectName("TForm2");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    // Each edit is parented to the dialog, which lets AddForm find and clear it through
    // findChildren.
    auto field = [this](const char* name, int length, KeyFilter filter, bool upperCase) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        setUpField(edit, length, filter, upperCase);
        return edit;
    };
    m_surname = field("Edit1", clientWidth("F_to"), KeyFilter::Name, true);
    m_firstName = field("Edit2", clientWidth("I_to"), KeyFilter::Name, true);
    m_patronymic = field("Edit3", clientWidth("O_to"), KeyFilter::Name, true);
    // The ID is never typed: FormActivate, EdtForm, ZapForm or KlientPost fill it in.
    m_id = field("Edit4", 32, KeyFilter::Any, false);
    m_id->setEnabled(false);
    m_vip = new QCheckBox("VIP", this);
    m_vip->setObjectName("CBox1");
    enterMovesFocus(m_vip);
    m_phone = field("Edit13", kPhoneLength, KeyFilter::Digit, false);
    m_account = field("Edit15", clientWidth("L_sh"), KeyFilter::Any, false);
    m_country = new LookupEdit("LEdit1", this);
    setUpField(m_country, clientWidth("Strana"), KeyFilter::Name, true);
    m_postcode = field("Edit5", clientWidth("Ind"), KeyFilter::Digit, false);
    m_postOffice = field("Edit6", clientWidth("Ind_name"), KeyFilter::Any, true);
    m_region = field("Edit7", clientWidth("Obl_to"), KeyFilter::Any, true);
    m_district = field("Edit8", clientWidth("Raion_to"), KeyFilter::Any, true);
    m_settlement = new LookupEdit("LEdit2", this);
    setUpField(m_settlement, clientWidth("Gor_to"), KeyFilter::Any, true);
    m_street = field("Edit12", clientWidth("Ul_to"), KeyFilter::Name, true);
    m_block = field("Edit9", clientWidth("K_to"), KeyFilter::Name, false);
    m_house = field("Edit10", clientWidth("Dom_to"), KeyFilter::Name, false);
    m_flat = field("Edit11", clientWidth("Kv_to"), KeyFilter::Name, false);
    m_next = new QPushButton("Следующий", this);
    m_next->setObjectName("BitBtn1");
    m_ok = new QPushButton("Ок", this);
    m_ok->setObjectName("BitBtn2");
    auto* cancel = new QPushButton(widget_messages::standardCancel(), this);
    cancel->setObjectName("BitBtn3");

    auto* client = new QGroupBox("Клиент", this);
    auto* clientLayout = new QGridLayout(client);
    auto caption = [this](const QString& text) { return new QLabel(text, this); };
    clientLayout->addWidget(caption("Фамилия"), 0, 0, 1, 2);
    clientLayout->addWidget(caption("Имя"), 0, 2, 1, 2);
    clientLayout->addWidget(caption("Отчество"), 0, 4, 1, 2);
    clientLayout->addWidget(m_surname, 1, 0, 1, 2);
    clientLayout->addWidget(m_firstName, 1, 2, 1, 2);
    clientLayout->addWidget(m_patronymic, 1, 4, 1, 2);
    clientLayout->addWidget(caption("ID"), 2, 0);
    clientLayout->addWidget(m_id, 2, 1);
    clientLayout->addWidget(m_vip, 2, 2);
    auto* phone = new QHBoxLayout;
    phone->addWidget(caption("Телефон"));
    phone->addWidget(caption("+"));
    phone->addWidget(m_phone);
    clientLayout->addLayout(phone, 2, 3, 1, 2);
    m_accountLabel = caption("Л. сч.");
    auto* account = new QHBoxLayout;
    account->addWidget(m_accountLabel);
    account->addWidget(m_account);
    clientLayout->addLayout(account, 2, 5);

    auto* address = new QGroupBox(" Адрес клиента", this);
    auto* addressLayout = new QGridLayout(address);
    const std::tuple<const char*, QWidget*, int, int, int> places[] = {
        {"Страна", m_country, 0, 0, 2},
        {"Почтовый код", m_postcode, 0, 2, 1},
        {"Отделение связи", m_postOffice, 0, 3, 2},
        {"Область", m_region, 2, 0, 2},
        {"Район", m_district, 2, 2, 1},
        {"Населенный пункт", m_settlement, 2, 3, 2},
        {"Улица", m_street, 4, 0, 2},
        {"Корпус", m_block, 4, 2, 1},
        {"Дом", m_house, 4, 3, 1},
        {"Квартира", m_flat, 4, 4, 1}};
    for (auto [text, widget, row, column, span] : places) {
        addressLayout->addWidget(caption(text), row, column, 1, span);
        addressLayout->addWidget(widget, row + 1, column, 1, span);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {m_next, m_ok, cancel}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(client);
    layout->addWidget(address);
    layout->addLayout(buttons);

    QWidget* order[] = {m_surname,  m_firstName,  m_patronymic, m_vip,        m_phone,
                        m_account,  m_country,    m_postcode,   m_postOffice, m_region,
                        m_district, m_settlement, m_street,     m_block,      m_house,
                        m_flat,     m_next,       m_ok,         cancel};
    for (size_t k = 1; k < std::size(order); ++k)
        setTabOrder(order[k - 1], order[k]);
    setFixedSize(498, 365);

    // eventFilter maps each of these five fields to its own completion kind.
    for (QWidget* completing :
         std::initializer_list<QWidget*>{m_surname, m_firstName, m_patronymic, m_country, m_settlement})
        completing->installEventFilter(this);
    // The postcode fills the address before a click on a button stores the card.
    onExit(m_postcode, ExitTiming::AtOnce, [this] { Edit5Exit(); });
    // The phone is checked on exit with Settled timing; KlientPost repeats the check for a phone
    // that was never left.
    onExit(m_phone, ExitTiming::Settled, [this] { Edit13Exit(); });
    // QList::value returns a default-constructed row for an index out of range, so m_countryRow is
    // always set after a choice.
    connect(m_country, &LookupEdit::chosen, this,
            [this](int row) { m_countryRow = m_countryRows.value(row); });
    connect(m_settlement, &LookupEdit::chosen, this,
            [this](int row) { LEdit2CloseUp(m_settlementRows.value(row)); });
    connect(m_next, &QPushButton::clicked, this, &TForm2::BitBtn1Click);
    connect(m_ok, &QPushButton::clicked, this, &TForm2::BitBtn2Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// ---- openings

bool TForm2::addClient(qint64 cursorClient) {
    // KlientEdit false marks adding mode, and search, complete, clearAfterMiss, edited and
    // FormActivate all read it.
    m_session.KlientEdit = false;
    setWindowTitle("Ввод нового клиента!");
    m_next->setEnabled(true);
    m_countryFilter.clear();
    m_defaultCountry.reset();
    AddForm();
    m_cursorClient = cursorClient;
    return exec() == Accepted;
}

bool TForm2::editClient(qint64 ID_kl) {
    setWindowTitle("Редактирование клиента");
    m_session.KlientEdit = true;
    // edited() returns m_editedId in edit mode, so the store updates this client rather than
    // adding one.
    m_editedId = ID_kl;
    m_cursorClient = ID_kl;
    // Another person stored over the client being edited would replace that client.
    m_next->setEnabled(false);
    m_countryFilter.clear();
    m_defaultCountry.reset();
    AddForm();
    // EdtForm throws UserError when the client no longer exists, before the dialog opens.
    EdtForm(ID_kl);
    return exec() == Accepted;
}

std::optional<qint64> TForm2::addAddressee(const NewAddressee& addressee) {
    m_session.KlientEdit = false;
    setWindowTitle("Ввод нового клиента!   " + addressee.captionSuffix);
    m_next->setEnabled(false);
    m_countryFilter = addressee.Pr_land.trimmed();
    // The home direction has one country; among several, the user says which.
    const QList<CountryRow> countries = m_clients.countries(m_countryFilter);
    // The default is set before AddForm because AddForm's clearField(m_country) shows it. For
    // example, a direction with one country opens with that country filled in; a direction with
    // two opens with the field empty.
    m_defaultCountry = countries.size() == 1 ? std::optional<CountryRow>(countries.first()) : std::nullopt;
    AddForm();
    // Minus one means no cursor client, so FormActivate puts no ID on the card.
    m_cursorClient = -1;
    m_surname->setText(addressee.surname.trimmed());
    m_firstName->setText(addressee.firstName.trimmed());
    m_patronymic->setText(addressee.patronymic.trimmed());
    m_account->setText(addressee.account);
    if (exec() != Accepted)
        return std::nullopt;
    // exec is accepted only after KlientPost has stored, so m_lastStored holds the new client's
    // ID.
    return m_lastStored;
}

void TForm2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only a show the program starts runs FormActivate, so restoring a minimised card does not
    // reset its focus or country list.
    if (!event->spontaneous())
        FormActivate();
}

void TForm2::FormActivate() {
    // Editing passes an empty filter in place of the direction filter used for adding.
    guarded(m_messenger, this, [&] { setCountryRows(m_session.KlientEdit ? QString() : m_countryFilter); });
    m_surname->setFocus();
    // With automatic accounts the ID starts as the cursor client's number, provided there is a
    // cursor client.
    if (m_session.AutoL_sh == codes::kOn && m_cursorClient >= 0)
        m_id->setText(QString::number(m_cursorClient));
    m_id->setEnabled(false);
    m_accountLabel->setVisible(m_session.ShowL_sh == codes::kOn);
    m_account->setVisible(m_session.ShowL_sh == codes::kOn);
}

void TForm2::setCountryRows(const QString& Pr_land) {
    m_countryRows = m_clients.countries(Pr_land);
    QStringList names;
    for (const CountryRow& row : m_countryRows)
        names << row.Country;
    m_country->setChoices(names);
}

void TForm2::AddForm() {
    // Every line edit child is cleared, the lookup fields and the disabled ID included.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        edit->clear();
    m_vip->setChecked(false);
    clearField(m_country);
    // Unbinding the postcode offers the whole settlement directory.
    bindPostcode({}, {});
    m_tipN.clear();
    // The kept-address flag, the stored flag and the last ID are reset, so the flags of an earlier
    // opening never carry over.
    m_keptAddress = false;
    m_storedAny = false;
    m_lastStored = -1;
}

void TForm2::EdtForm(qint64 ID_kl) {
    const std::optional<ClientRecord> client = m_clients.load(ID_kl);
    if (!client)
        throw UserError(reference_messages::kClientGone);
    const std::pair<QLineEdit*, QString> fields[] = {
        {m_surname, client->F_to},     {m_firstName, client->I_to},
        {m_patronymic, client->O_to},  {m_id, QString::number(client->ID_kl)},
        {m_postcode, client->Ind},     {m_postOffice, client->Ind_name},
        {m_region, client->Obl_to},    {m_district, client->Raion_to},
        {m_block, client->K_to},       {m_house, client->Dom_to},
        {m_flat, client->Kv_to},       {m_street, client->Ul_to},
        {m_phone, client->TEL_POL},    {m_account, client->L_sh},
        {m_settlement, client->Gor_to}};
    for (const auto& [edit, text] : fields)
        edit->setText(text);
    // A country unknown by its Iso code leaves the field empty and m_countryRow unset.
    m_countryRow = m_clients.countryByIso(client->Iso);
    m_country->setText(m_countryRow ? m_countryRow->Country : QString());
    // The settlement choices are bound to the stored postcode only when I_strana is 1.
    if (client->I_strana == 1)
        bindPostcode(client->Ind.trimmed(), m_clients.postcode(client->Ind.trimmed()).settlements);
    m_vip->setChecked(client->Vip == codes::kOn);
    // The settlement type stays as stored unless another settlement is chosen.
    m_tipN = client->Tip_N;
}

void TForm2::ZapForm(qint64 ID_kl) {
    const std::optional<ClientRecord> client = m_clients.load(ID_kl);
    // A client that cannot be loaded leaves the card as it is.
    if (!client)
        return;
    const std::pair<QLineEdit*, QString> fields[] = {{m_id, QString::number(client->ID_kl)},
                                                     {m_postcode, client->Ind},
                                                     {m_postOffice, client->Ind_name},
                                                     {m_region, client->Obl_to},
                                                     {m_district, client->Raion_to},
                                                     {m_block, client->K_to},
                                                     {m_house, client->Dom_to},
                                                     {m_flat, client->Kv_to},
                                                     {m_street, client->Ul_to},
                                                     {m_phone, client->TEL_POL},
                                                     {m_country, client->Strana},
                                                     {m_settlement, client->Gor_to},
                                                     {m_account, client->L_sh}};
    for (const auto& [edit, text] : fields)
        edit->setText(text);
}

// ---- confirming

std::optional<qint64> TForm2::edited() const {
    // In adding mode the card is stored as a new client.
    return m_session.KlientEdit ? std::optional<qint64>(m_editedId) : std::nullopt;
}

// The texts are taken untrimmed, as typed.
ClientCard TForm2::card() const {
    ClientCard c;
    c.account = m_account->text();
    c.surname = m_surname->text();
    c.firstName = m_firstName->text();
    c.patronymic = m_patronymic->text();
    c.country = m_country->text();
    c.postcode = m_postcode->text();
    c.postOffice = m_postOffice->text();
    c.region = m_region->text();
    c.district = m_district->text();
    c.settlement = m_settlement->text();
    c.street = m_street->text();
    c.house = m_house->text();
    c.block = m_block->text();
    c.flat = m_flat->text();
    c.phone = m_phone->text();
    c.countryRow = m_countryRow;
    c.Tip_N = m_tipN;
    c.vip = m_vip->isChecked();
    c.withAccount = m_session.ShowL_sh == codes::kOn;
    return c;
}

bool TForm2::KlientPost() {
    // The phone is checked when the user leaves it; a click on a button must not
    // store a phone that was typed and never left.
    if (!m_phone->text().trimmed().isEmpty() && !isFullPhone(m_phone->text())) {
        m_messenger.information(this, reference_messages::kPhoneRefusal);
        m_phone->setFocus();
        return false;
    }
    // A client is known by its surname (or an organisation's name) first: a card without one is not a client,
    // whatever clients the base holds.
    if (m_surname->text().trimmed().isEmpty()) {
        m_messenger.information(this, reference_messages::kSurnameMissing);
        m_surname->setFocus();
        return false;
    }
    // A card without an ID gets the next number from the session's NextL_sh text.
    if (m_id->text().trimmed().isEmpty())
        m_id->setText(NextNumber(m_session.NextL_sh.text));
    const ClientCard values = card();
    bool duplicate = false;
    // The duplicate check and the store run in one guarded call: a duplicate skips the store, and
    // a failure returns false with nothing stored.
    if (!guarded(m_messenger, this, [&] {
            duplicate = m_clients.findDuplicate(values, edited()).has_value();
            if (!duplicate)
                m_lastStored = m_clients.store(values, edited());
        }))
        return false;
    if (duplicate) {
        m_messenger.information(this, reference_messages::clientExists(m_surname->text().trimmed(),
                                                                       m_firstName->text().trimmed(),
                                                                       m_patronymic->text().trimmed()));
        m_surname->setFocus();
        return false;
    }
    m_storedAny = true;
    return true;
}

void TForm2::BitBtn2Click() {
    if (KlientPost())
        accept();
}

void TForm2::BitBtn1Click() {
    if (!KlientPost())
        return;
    // The stored client is reloaded, then the names are cleared, so the next client shares the
    // address, ID source, phone and account. m_keptAddress then keeps clearAfterMiss from clearing
    // that address.
    guarded(m_messenger, this, [&] { ZapForm(m_lastStored); });
    m_surname->clear();
    m_firstName->clear();
    m_patronymic->clear();
    // With automatic accounts the next ID is the session's number plus one, for example 41 becomes
    // 42.
    if (m_session.AutoL_sh == codes::kOn)
        m_id->setText(QString::number(m_session.NextL_sh.number + 1));
    m_keptAddress = true;
    m_surname->setFocus();
}

// ---- typing

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        const std::pair<QObject*, Completing> completing[] = {{m_surname, Completing::Surname},
                                                              {m_firstName, Completing::FirstName},
                                                              {m_patronymic, Completing::Patronymic},
                                                              {m_country, Completing::Country},
                                                              {m_settlement, Completing::Settlement}};
        for (auto [field, what] : completing)
            if (watched == field)
                complete(static_cast<QLineEdit*>(watched), key, what);
    }
    return QDialog::eventFilter(watched, event);
}

void TForm2::complete(QLineEdit* field, const QKeyEvent* key, Completing what) {
    if (!startsCompletion(*key))
        return;
    int typed = 0;
    // After a space the untrimmed length counts it; a space in an empty field clears the field and
    // leaves typed at 0.
    if (key->text() == " ") {
        if (field->text().trimmed().isEmpty())
            field->clear();
        else
            typed = int(field->text().size());
    } else {
        typed = int(field->text().trimmed().size());
    }
    std::optional<QString> hit;
    // Settlements complete only when the chosen country is the home country.
    if (what == Completing::Settlement && !(m_countryRow && m_countryRow->isHome()))
        return;
    // The search may also set m_countryRow or m_tipN as it finds a hit.
    if (!guarded(m_messenger, this, [&] { hit = search(what, field->text()); }))
        return;
    if (!hit) {
        field->deselect();
        // Only adding clears on a miss; editing keeps the card's fields.
        if (!m_session.KlientEdit)
            clearAfterMiss(what);
        return;
    }
    field->setText(*hit);
    // The typed part stays unselected and the completed tail is selected. For example, "IVA" typed
    // with a hit of "IVANOV" selects from 3 for 3 characters; the clamp keeps the start within a
    // shorter hit.
    typed = std::min(typed, int(field->text().size()));
    field->setSelection(typed, int(field->text().size()) - typed);
    field->setFocus();
}

std::optional<QString> TForm2::search(Completing what, const QString& text) {
    const bool adding = !m_session.KlientEdit;
    switch (what) {
    case Completing::Surname:
        if (auto hit = m_lookup.surname(text))
            return hit->text;
        break;
    case Completing::FirstName:
        // A first name completes within the current surname, and a patronymic within the surname
        // and first name.
        if (auto hit = m_lookup.firstName(m_surname->text().trimmed(), text))
            return hit->text;
        break;
    case Completing::Patronymic:
        if (auto hit = m_lookup.patronymic(m_surname->text().trimmed(), m_firstName->text().trimmed(), text))
            return hit->text;
        break;
    case Completing::Country:
        // While adding, countries are searched within the direction filter; while editing, with an
        // empty filter. A hit also becomes m_countryRow.
        if (auto hit = m_lookup.country(text, adding ? m_countryFilter : QString())) {
            m_countryRow = hit;
            return hit->Country;
        }
        break;
    case Completing::Settlement:
        // While adding, settlements are searched within the bound postcode, and a hit also sets
        // the settlement type.
        if (auto hit = m_lookup.settlement(text, adding ? m_postcodeFilter : QString())) {
            LEdit2CloseUp(*hit);
            return hit->Name;
        }
        break;
    }
    return std::nullopt;
}

void TForm2::clearAfterMiss(Completing what) {
    // A name that is not stored yet starts a new client: nothing of another client's
    // address may stay on the card. The address "Следующий" kept is this client's own.
    QList<QLineEdit*> fields;
    switch (what) {
    case Completing::Surname:
        fields = {m_firstName, m_patronymic};
        break;
    case Completing::FirstName:
        fields = {m_patronymic};
        break;
    case Completing::Patronymic:
        break;
    case Completing::Country:
    case Completing::Settlement:
        return;
    }
    // The ID is cleared unless it is automatic, the account only when it is shown, and the address
    // unless "Следующий" kept it.
    if (m_session.AutoL_sh != codes::kOn)
        fields << m_id;
    if (m_session.ShowL_sh == codes::kOn)
        fields << m_account;
    if (!m_keptAddress)
        fields << m_country << m_postcode << m_postOffice << m_region << m_district << m_block << m_house
               << m_flat << m_street << m_settlement;
    for (QLineEdit* field : fields)
        clearField(field);
}

void TForm2::clearField(QLineEdit* field) {
    field->clear();
    if (field == m_country) {
        // A cleared country falls back to the default country, with its row, or to none.
        m_countryRow = m_defaultCountry;
        if (m_defaultCountry)
            m_country->setText(m_defaultCountry->Country);
    }
    if (field == m_postcode)
        bindPostcode({}, {});
    if (field == m_settlement)
        m_tipN.clear();
}

// ---- address lookups

void TForm2::bindPostcode(const QString& postcode, const QList<SettlementRow>& settlements) {
    // An unbound postcode offers the whole directory; it is loaded once and cached in m_directory.
    m_postcodeFilter = settlements.isEmpty() ? QString() : postcode;
    if (settlements.isEmpty() && m_directory.isEmpty())
        m_directory = m_clients.settlements();
    m_settlementRows = settlements.isEmpty() ? m_directory : settlements;
    QStringList names;
    for (const SettlementRow& row : m_settlementRows)
        names << row.Name;
    m_settlement->setChoices(names);
}

void TForm2::Edit5Exit() {
    const QString postcode = m_postcode->text().trimmed();
    // The postcode fills the address only for a home-country client with a non-empty postcode.
    if (postcode.isEmpty() || !(m_countryRow && m_countryRow->isHome()))
        return;
    guarded(m_messenger, this, [&] {
        const PostcodeAddress address = m_clients.postcode(postcode);
        bindPostcode(postcode, address.settlements);
        // A postcode the index does not know binds the whole directory and leaves the typed
        // region, district and office untouched.
        if (address.settlements.isEmpty())
            return;
        m_region->setText(address.region);
        m_district->setText(address.district);
        m_postOffice->setText(address.postOffice);
        if (address.settlements.size() == 1) {
            // A single settlement is set at once, and so is its type.
            m_settlement->setText(address.settlements.first().Name);
            LEdit2CloseUp(address.settlements.first());
        } else {
            // The list opens once the focus has settled on the next field.
            QTimer::singleShot(0, m_settlement, [this] {
                if (isVisible())
                    m_settlement->openList();
            });
        }
    });
}

void TForm2::LEdit2CloseUp(const SettlementRow& settlement) {
    // The settlement type is looked up by the row's Soato, and the card stores it as Tip_N.
    guarded(m_messenger, this, [&] { m_tipN = m_clients.Tip_N(settlement.Soato); });
}

void TForm2::Edit13Exit() {
    // Leaving a non-empty but incomplete phone shows the refusal and sends the focus back to the
    // field.
    if (!m_phone->text().trimmed().isEmpty() && !isFullPhone(m_phone->text())) {
        m_messenger.information(this, reference_messages::kPhoneRefusal);
        m_phone->setFocus();
    }
}
