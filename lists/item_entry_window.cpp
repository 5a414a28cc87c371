#include "lists/item_entry_window.h"

#include "core/codes.h"
#include "core/common.h"
#include "core/errors.h"
#include "core/schema.h"
#include "core/session.h"
#include "lists/item_save.h"
#include "lists/list_messages.h"
#include "reference/client_card.h"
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

TForm7::TForm7(Storage& storage, Session& session, Messenger& messenger, QWidget* parent)
    : ItemWindow(storage, session, messenger, "TForm7", parent), m_clients(storage) {
    buildControls();
}

void TForm7::buildControls() {
    m_account = namedLineEdit("account");
    setUpField(m_account, schema::width(schema::Alias::Spo, "KLIENT", "L_sh"), KeyFilter::Name, false);
    // A name is typed at most as long as both the client base and the item hold it.
    const std::pair<QLineEdit*, const char*> nameFields[] = {
        {m_surname, "F_to"}, {m_firstName, "I_to"}, {m_patronymic, "O_to"}};
    for (auto [name, field] : nameFields)
        setUpField(name,
                   std::min(schema::width(schema::Alias::Spo, "KLIENT", field),
                            schema::width(schema::Alias::Dept, "Spo", field)),
                   KeyFilter::Name, true);
    QGroupBox* addressee = addresseeGroup({{"Л/сч", m_account, 2},
                                           {"Фамилия", m_surname, 5},
                                           {"Имя", m_firstName, 5},
                                           {"Отчество", m_patronymic, 5}});

    // The address is the client's: shown, never typed here.
    auto* address = new QGroupBox("Адрес ПО");
    address->setObjectName("addressGroup");
    address->setEnabled(false);
    auto* addressLayout = new QGridLayout(address);
    using Place = std::tuple<ItemRecord::Text, const char*, const char*, int, int, int>;
    const Place places[] = {{&ItemRecord::Ind, "postcode", "Индекс", 0, 0, 1},
                            {&ItemRecord::Ind_name, "postOffice", "ОПС доставки", 0, 1, 2},
                            {&ItemRecord::Obl_to, "region", "Область", 0, 3, 1},
                            {&ItemRecord::Raion_to, "district", "Район", 2, 0, 1},
                            {&ItemRecord::Gor_to, "settlement", "НП", 2, 1, 2},
                            {&ItemRecord::Ul_to, "street", "Улица", 2, 3, 1},
                            {&ItemRecord::K_to, "building", "Корпус", 4, 0, 1},
                            {&ItemRecord::Dom_to, "house", "Дом", 4, 1, 1},
                            {&ItemRecord::Kv_to, "flat", "Квартира", 4, 2, 1}};
    for (auto [field, name, caption, row, at, span] : places) {
        QLineEdit* edit = namedLineEdit(name);
        edit->setReadOnly(true);
        m_addressFields.emplace_back(field, edit);
        addressLayout->addWidget(new QLabel(caption), row, at, 1, span);
        addressLayout->addWidget(edit, row + 1, at, 1, span);
    }

    m_country = namedLineEdit("country");
    m_country->setReadOnly(true);
    m_weightUnit = new QLabel("кг.");
    m_weightUnit->setObjectName("weightUnit");
    m_weightGroup->layout()->addWidget(m_weightUnit);
    auto* countryGroup = captionedGroup("countryGroup", "Страна назначения", m_country);
    QGridLayout* item = twoColumns(
        {countryGroup, m_numberGroup, m_categoryGroup, m_noticeGroup},
        {m_weightGroup, m_cashOnDeliveryGroup, m_declaredValueGroup, m_marksGroup, m_postageGroup});
    QHBoxLayout* compute = computeRow();
    compute->insertWidget(2, redLabel("Произвести рассчет стоимости ПО"));
    item->addLayout(compute, 4, 0);

    stack(addressee, address, item, {buttonRow()});

    chainTabOrder({m_account, m_surname, m_firstName, m_patronymic, m_vip, m_phone, m_category, m_notice,
                   m_weight, m_cashOnDelivery, m_declaredValue, m_marks, m_fragile, m_compute, m_ok, m_next,
                   m_cancel});

    // Installed after the field set-up, so that the patronymic sees Enter before it moves the focus on.
    for (QLineEdit* field : {m_account, m_surname, m_firstName, m_patronymic})
        field->installEventFilter(this);
    // A price never outlives its inputs: any change of them takes the price shown away.
    watchPriceInputs(PriceWatch::EveryChange);
}

// ---- opening

void TForm7::showItem(const ItemRecord& record) {
    // A new addressee is looked up afresh.
    m_client.reset();
    m_lastLookup.clear();
    const bool stored = !record.isNew();
    const std::pair<QLineEdit*, ItemRecord::Text> addressee[] = {{m_account, &ItemRecord::Unn},
                                                                 {m_surname, &ItemRecord::F_to},
                                                                 {m_firstName, &ItemRecord::I_to},
                                                                 {m_patronymic, &ItemRecord::O_to},
                                                                 {m_phone, &ItemRecord::TEL_POL}};
    for (auto [edit, field] : addressee)
        edit->setText(stored ? (record.*field).value_or(QString()).trimmed() : QString());
    setNamesEnabled(true);
    m_vip->setEnabled(true);
    showAddress();
    showItemFields(record);
    m_fragile->setChecked(record.Strana == codes::kOn);
    // A stored item's price is that of its stored inputs; a new item has none yet. (Showing the inputs above
    // took the price away.)
    showPrice(record.Summa);
    if (record.Summa)
        m_priceStamp.stamp(priceInputs());
    else
        m_priceStamp.clear();
    markEntriesShown();
}

void TForm7::showAddress() {
    for (const auto& [field, edit] : m_addressFields)
        edit->setText((m_record.*field).value_or(QString()));
    m_country->setText(m_record.To_str.value_or(QString()));
    selectCode(m_notice, m_record.Uved);
    m_vip->setChecked(m_record.Vruch == codes::kOn);
}

void TForm7::setNamesEnabled(bool enabled) {
    for (QLineEdit* name : {m_surname, m_firstName, m_patronymic})
        name->setEnabled(enabled);
}

void TForm7::FormActivate() {
    guarded(m_messenger, this, [&] {
        const bool contract = m_list.Dog == 1;
        m_tables = loadPricingTables(m_storage, m_list.Pr, m_list.N_po, contract);
        m_fragile->setEnabled(m_tables.tariff && m_tables.tariff->Glass != 0);
        m_weightUnit->setText(weightUnit(m_storage, TariffTables::forContract(contract), m_list.Pr));
        // The client base offers the addressees of the list's direction only.
        m_lookup.limitToDirection(m_list.N_po);
        VesibleBox();
        // Paid by stamps: no declared value, and cash on delivery only without one.
        m_session.CurOplata = m_list.Oplata;
        const bool stamps = m_list.Oplata == codes::kPaidByStamps;
        const bool withoutValue = m_list.Npnoc == codes::kOn;
        m_declaredValue->setEnabled(!stamps && m_flags.declaredValue);
        m_cashOnDelivery->setEnabled(stamps ? withoutValue : withoutValue || m_flags.declaredValue);
        m_limits.weight = weightLimit(m_tables);
        InsEd(m_session, m_tables, currentItem());
    });
    markEntriesShown();
}

void TForm7::VesibleBox() {
    m_flags = entryFlags(m_storage, TariffTables::forContract(m_list.Dog == 1), m_list.Pr, m_list.N_po);
    const bool withoutValue = m_list.Npnoc == codes::kOn;
    m_weightGroup->setEnabled(m_flags.weight);
    m_phone->setEnabled(m_flags.phone);
    m_cashOnDeliveryGroup->setEnabled(withoutValue || m_flags.cashOnDelivery);
    m_declaredValueGroup->setEnabled(!withoutValue && m_flags.declaredValue);
    m_category->setEnabled(m_flags.category);
    // Automatic account numbers are not typed: the addressee is found by name.
    const bool automaticAccounts = m_session.AutoL_sh == codes::kOn;
    m_account->setEnabled(!automaticAccounts);
    (automaticAccounts ? m_surname : m_account)->setFocus();
    if (!m_category->isEnabled()) {
        m_session.pricing.category = 0;
        m_record.Otpr.reset();
        selectCode(m_category, std::nullopt);
    }
}

// ---- the addressee

bool TForm7::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QDialog::eventFilter(watched, event);
    const auto* keyEvent = static_cast<const QKeyEvent*>(event);
    // Enter in an empty patronymic checks the addressee by the names looked up last, so that a client
    // without a patronymic is found; when found, Enter moves on as everywhere.
    if (event->type() == QEvent::KeyPress && watched == m_patronymic &&
        (keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter) &&
        m_patronymic->text().trimmed().isEmpty())
        return !ControlFIO();
    if (event->type() == QEvent::KeyRelease)
        lookUp(static_cast<QLineEdit*>(watched), keyEvent);
    return QDialog::eventFilter(watched, event);
}

void TForm7::lookUp(QLineEdit* field, const QKeyEvent* key) {
    if (!startsCompletion(*key))
        return;
    const bool trimmedLength = field == m_firstName || field == m_patronymic;
    if (key->text() == " " && field->text().trimmed().isEmpty()) {
        field->clear();
        m_typedLength = 0;
    } else if (key->text() == " " || !trimmedLength) {
        m_typedLength = int(field->text().size());
    } else {
        m_typedLength = int(field->text().trimmed().size());
    }
    guarded(m_messenger, this, [&] {
        if (field == m_account)
            accountLookup();
        else if (field == m_surname)
            surnameLookup();
        else if (field == m_firstName)
            firstNameLookup();
        else
            patronymicLookup();
    });
}

std::optional<ClientRecord> TForm7::client(const std::optional<NameCompletion>& hit) {
    return hit ? m_clients.load(hit->ID_kl) : std::nullopt;
}

void TForm7::accountLookup() {
    const std::optional<ClientRecord> found = client(m_lookup.account(m_account->text()));
    if (!found) {
        selectTail(m_account);
        for (QLineEdit* field : {m_surname, m_firstName, m_patronymic, m_phone})
            field->clear();
        clearAddress(m_record);
        showAddress();
        setNamesEnabled(true);
        return;
    }
    showCompletion(m_account, found->L_sh);
    m_surname->setText(found->F_to);
    m_firstName->setText(found->I_to);
    m_patronymic->setText(found->O_to);
    m_phone->setText(found->TEL_POL);
    setNamesEnabled(false);
    m_client = found;
    takeClient(*found);
}

void TForm7::surnameLookup() {
    m_lastLookup = {m_surname->text()};
    const std::optional<ClientRecord> found = client(m_lookup.surname(m_surname->text()));
    if (!found) {
        selectTail(m_surname);
        m_account->clear();
        clearAddress(m_record);
        showAddress();
        return;
    }
    showCompletion(m_surname, found->F_to);
    for (QLineEdit* field : {m_firstName, m_patronymic, m_phone})
        field->clear();
    m_account->setText(found->L_sh);
    m_client = found;
    // A client known by one name alone (an organisation) is the addressee at once.
    if (found->I_to.trimmed().isEmpty() && found->O_to.trimmed().isEmpty())
        takeClient(*found);
}

void TForm7::firstNameLookup() {
    m_lastLookup = {m_surname->text().trimmed(), m_firstName->text()};
    const std::optional<ClientRecord> found = client(m_lookup.firstName(m_lastLookup[0], m_lastLookup[1]));
    if (!found) {
        selectTail(m_firstName);
        m_record.O_to = QString();
        m_account->clear();
        clearAddress(m_record);
        showAddress();
        return;
    }
    showCompletion(m_firstName, found->I_to);
    m_patronymic->clear();
    m_account->setText(found->L_sh);
    m_client = found;
    if (found->O_to.trimmed().isEmpty())
        takeClient(*found);
}

void TForm7::patronymicLookup() {
    m_lastLookup = {m_surname->text().trimmed(), m_firstName->text().trimmed(),
                    m_patronymic->text().trimmed()};
    if (!m_lastLookup[2].isEmpty())
        ControlFIO();
}

bool TForm7::ControlFIO() {
    // Before any name lookup the names as shown are checked.
    const QStringList names = m_lastLookup.isEmpty()
                                  ? QStringList{m_surname->text().trimmed(), m_firstName->text().trimmed(),
                                                m_patronymic->text().trimmed()}
                                  : m_lastLookup;
    std::optional<ClientRecord> found;
    if (!guarded(m_messenger, this, [&] {
            switch (names.size()) {
            case 1:
                found = client(m_lookup.surname(names[0]));
                break;
            case 2:
                found = client(m_lookup.firstName(names[0], names[1]));
                break;
            default:
                found = client(m_lookup.patronymic(names[0], names[1], names[2]));
                break;
            }
        }))
        return false;
    if (found) {
        addresseeFound(*found);
        return true;
    }
    clearAddress(m_record);
    showAddress();
    m_vip->setEnabled(true);
    m_vip->setChecked(false);
    const QString question = list_messages::addAddresseeQuestion(
        m_surname->text().trimmed(), m_firstName->text().trimmed(), m_patronymic->text().trimmed());
    if (m_messenger.questionYesNo(this, question)) {
        addMissingAddressee();
    } else {
        for (QLineEdit* name : {m_surname, m_firstName, m_patronymic})
            name->clear();
        m_surname->setFocus();
    }
    return false;
}

void TForm7::addresseeFound(const ClientRecord& found) {
    m_account->setText(found.L_sh);
    m_patronymic->setText(found.O_to);
    selectTail(m_patronymic);
    m_phone->setText(found.TEL_POL.trimmed().isEmpty() ? QString() : found.TEL_POL);
    // The client's own VIP mark decides.
    m_vip->setEnabled(false);
    m_client = found;
    takeClient(found);
}

void TForm7::takeClient(const ClientRecord& found) {
    // The names shown are the client's, so that the item's names and address belong to one client.
    const std::pair<QLineEdit*, QString> names[] = {
        {m_surname, found.F_to}, {m_firstName, found.I_to}, {m_patronymic, found.O_to}};
    for (const auto& [edit, name] : names)
        if (edit->text() != name)
            edit->setText(name);
    ZapForm7(m_record, found, m_surname->text(), m_firstName->text(), m_patronymic->text());
    showAddress();
}

TForm2& TForm7::clientCard() {
    if (!m_card)
        m_card = new TForm2(m_storage, m_messenger, m_session, this);
    return *m_card;
}

void TForm7::addMissingAddressee() {
    NewAddressee addressee{.surname = m_surname->text().trimmed(),
                           .firstName = m_firstName->text().trimmed(),
                           .patronymic = m_patronymic->text().trimmed(),
                           .account = m_account->text(),
                           .Pr_land = QString::number(m_list.N_po),
                           .captionSuffix = QString::number(m_session.ShowL_sh)};
    const bool automaticAccounts = m_session.AutoL_sh == codes::kOn;
    std::optional<ClientRecord> added;
    guarded(m_messenger, this, [&] {
        if (automaticAccounts) {
            // The next account number is known once it has been computed in this run.
            if (m_session.NextL_sh.text.isEmpty())
                Klient_Lsh(m_storage, m_session);
            addressee.account = m_session.NextL_sh.text;
        }
        if (const std::optional<qint64> stored = clientCard().addAddressee(addressee)) {
            if (automaticAccounts)
                m_session.NextL_sh.advance();
            added = m_clients.load(*stored);
        }
    });
    if (!added) {
        FormActivate();
        m_surname->setFocus();
        for (QLineEdit* name : {m_surname, m_firstName, m_patronymic})
            name->clear();
        return;
    }
    // Back from the card the window is activated again, as on every activation: field enabling and lookups
    // are refreshed. The client just added is the addressee at once: an item confirmed right away keeps its
    // address.
    FormActivate();
    addresseeFound(*added);
    m_patronymic->setFocus();
    m_patronymic->end(false);
}

// ---- the item

void TForm7::noticeChosen() {
    if (m_notice->currentIndex() >= 0)
        m_record.Uved = chosenKey(m_notice);
    marksFollowNotice(chosenKey(m_notice) == codes::kRegisteredNotice);
}

void TForm7::numberAccepted(QLineEdit* field) {
    if (field == m_declaredValue)
        checkValueCoversCashOnDelivery();
}

bool TForm7::checkValueCoversCashOnDelivery() {
    std::optional<double> value, cashOnDelivery;
    try {
        value = enteredNumber(m_declaredValue->text(), ItemNumberField::DeclaredValue, m_limits);
        cashOnDelivery = enteredNumber(m_cashOnDelivery->text(), ItemNumberField::CashOnDelivery, m_limits);
    } catch (const UserError&) {
        return true; // each field refuses what it holds on its own
    }
    try {
        checkDeclaredValue(value, cashOnDelivery, m_list.Npnoc == codes::kOn);
        return true;
    } catch (const UserError& e) {
        refuse(e.message(), m_declaredValue);
        return false;
    }
}

PostalItem TForm7::currentItem() const {
    return shownItem(m_record.N_tpo.value_or(0));
}

PriceInputs TForm7::priceInputs() const {
    const QString cashOnDelivery = m_cashOnDelivery->text().trimmed();
    return {.item = currentItem(),
            .cashOnDelivery = cashOnDelivery.isEmpty()
                                  ? std::nullopt
                                  : std::optional<double>(SafeStrToFloat(cashOnDelivery)),
            .Pravit = chosenMark(),
            .senderKind = m_session.senderKind};
}

void TForm7::priceInputChanged() {
    if (m_priceStamp.holds(priceInputs()))
        return;
    m_priceStamp.clear();
    dropPrice();
}

QStringList TForm7::ownEntries() const {
    return {m_account->text()};
}

void TForm7::compute() {
    if (m_list.Pr == codes::kFixedPriceKind)
        return;
    price();
}

bool TForm7::price() {
    std::optional<double> weight;
    try {
        weight = enteredNumber(m_weight->text(), list_messages::kWeightCaption);
    } catch (const UserError&) {
        refuse(list_messages::kWeightMissing, m_weight);
        return false;
    }
    // A weight beyond its bound says which bound.
    if (!readNumber(m_weight, ItemNumberField::Weight, weight))
        return false;
    // A kind whose weight field is off is priced without one: the operator could not type it.
    if (!weight && m_weightGroup->isEnabled()) {
        refuse(list_messages::kWeightMissing, m_weight);
        return false;
    }
    std::optional<double> amount;
    if (!readNumber(m_declaredValue, ItemNumberField::DeclaredValue, amount) ||
        !readNumber(m_cashOnDelivery, ItemNumberField::CashOnDelivery, amount))
        return false;
    // The foreign scales have a column per category: without one the item has no price.
    if (m_list.N_po != codes::kDomestic && m_category->isEnabled() && chosenKey(m_category) == 0) {
        refuse(list_messages::kCategoryMissing, m_category);
        return false;
    }
    const PriceInputs inputs = priceInputs();
    try {
        InsEd(m_session, m_tables, inputs.item);
        // The charges of the notice chosen, or none where item preparation found the notice free (the VIP
        // notice under the VIP special contract), as the list recalculation prices the item too.
        const NoticeCharges notice = m_tables.notice(m_session.pricing.noticeKind);
        const PricingResult result = JobRating(m_session, {Pricing::Current, m_tables, inputs.item, notice});
        if (result.Summa)
            showPrice(result.Summa);
        if (!result.message.isEmpty())
            m_messenger.information(this, result.message);
    } catch (const UserError& e) {
        // The pricing's own reason: the weight, the category, the sender or the tariffs. Only where no weight
        // was given is the weight asked for.
        refuse(weight.value_or(0) > 0 ? e.message() : list_messages::kWeightMissing + "\n" + e.message(),
               m_weight);
        return false;
    }
    m_priceStamp.stamp(inputs);
    return true;
}

std::optional<ItemRecord> TForm7::store(const ItemNumbers& numbers) {
    // The item is stored with the price of its own inputs: priced now unless the price shown is theirs.
    if (m_list.Pr != codes::kFixedPriceKind && !m_priceStamp.holds(priceInputs()) && !price())
        return std::nullopt;
    ItemRecord item = m_record;
    // The names shown are the addressee's, found in the client base or typed.
    item.F_to = m_surname->text().trimmed();
    item.I_to = m_firstName->text().trimmed();
    item.O_to = m_patronymic->text().trimmed();
    takeNumbers(item, numbers);
    const ClientBaseEntry entry{.Pravit = chosenMark(), .vip = m_vip->isChecked(), .client = m_client};
    QString warning;
    if (!guarded(m_messenger, this, [&] { NextSpo(m_storage, m_session, m_list, item, entry, &warning); }))
        return std::nullopt;
    if (!warning.isEmpty())
        m_messenger.information(this, warning);
    return item;
}

void TForm7::startNext(ItemRecord next) {
    next.Otpr = codes::kSimpleCategory;
    next.Uved = codes::kNoNotice;
    loadItem(next);
    (m_account->isEnabled() ? m_account : m_surname)->setFocus();
}
