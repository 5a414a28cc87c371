/*
 * Drives the item entry window with a typed address, on top of the fields and groups that
 * ItemWindow provides. prepare and showItem fill the widgets from a record. CountryV sets
 * m_countryRule from the list's kind and direction, and FormActivate loads the tariff tables,
 * enables the fields and prepares the session for the item. Leaving the postcode fills region,
 * district and post office and binds the settlement choices, and key releases on the country and
 * settlement fields drive completion. price loads the tariff tables only around one computation,
 * and store refuses an item without a valid country abroad or without a price before passing it to
 * NextSpo. The shared state is m_countryRule, m_settlementRows and m_settlementPostcode: each
 * address step sets them, and completion, pricing and storing read them.
 */
#include "lists/typed_item_window.h"

#include "core/codes.h"
#include "core/common.h"
#include "core/errors.h"
#include "core/schema.h"
#include "core/session.h"
#include "lists/item_save.h"
#include "lists/list_messages.h"
#include "reference/clients.h"
#include "tariffs/postage.h"
#include "widgets/entry_controls.h"
#include "widgets/entry_fields.h"
#include "widgets/handler_guard.h"
#include "widgets/idle_handler.h"
#include "widgets/messenger.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

namespace {

// Gives the width of a column of the items table (Spo under the Dept alias), which setUpField gets
// as the edit's length, so nothing longer than the column holds can be typed.
int itemWidth(const char* field) {
    return schema::width(schema::Alias::Dept, "Spo", field);
}

// A text field as the items table stores it: none for an empty text.
std::optional<QString> typedText(const QLineEdit* field) {
    // Because the text is trimmed first, a field holding only spaces is also stored as none, not
    // as blanks.
    const QString text = field->text().trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

TForm8::TForm8(Storage& storage, Session& session, Messenger& messenger, QWidget* parent)
    : ItemWindow(storage, session, messenger, "TForm8", parent) {
    buildControls();
}

void TForm8::buildControls() {
    // The three name fields share the Name key filter and the true flag that the address text
    // fields below also pass, and each is as long as its own item column.
    const std::pair<QLineEdit*, const char*> names[] = {
        {m_surname, "F_to"}, {m_firstName, "I_to"}, {m_patronymic, "O_to"}};
    for (auto [edit, field] : names)
        setUpField(edit, itemWidth(field), KeyFilter::Name, true);
    QGroupBox* addressee =
        addresseeGroup({{"Фамилия", m_surname, 0}, {"Имя", m_firstName, 0}, {"Отчество", m_patronymic, 0}});

    // The postcode accepts digits only and passes false where the text fields pass true; its exit
    // handler, set further down, is what fills the address.
    m_postcode = namedLineEdit("postcode");
    setUpField(m_postcode, itemWidth("Ind"), KeyFilter::Digit, false);
    m_postOffice = namedLineEdit("postOffice");
    m_region = namedLineEdit("region");
    m_district = namedLineEdit("district");
    m_street = namedLineEdit("street");
    m_building = namedLineEdit("building");
    m_house = namedLineEdit("house");
    m_flat = namedLineEdit("flat");
    const std::pair<QLineEdit*, const char*> texts[] = {
        {m_postOffice, "Ind_name"}, {m_region, "Obl_to"}, {m_district, "Raion_to"}, {m_street, "Ul_to"},
        {m_building, "K_to"},       {m_house, "Dom_to"},  {m_flat, "Kv_to"}};
    for (auto [edit, field] : texts)
        setUpField(edit, itemWidth(field), KeyFilter::Name, true);
    // The settlement field is a lookup edit so that it can offer the settlements bound by
    // bindSettlements and complete as it is typed.
    m_settlement = new LookupEdit("LEdit2");
    setUpField(m_settlement, itemWidth("Gor_to"), KeyFilter::Name, true);

    auto* address = new QGroupBox("Адрес ПО");
    address->setObjectName("addressGroup");
    auto* addressLayout = new QGridLayout(address);
    using Place = std::tuple<QWidget*, const char*, int, int, int>;
    // Each entry gives a widget, its caption, the caption's row, its column and its column span;
    // the widget goes one row below its caption. For example, the post office caption sits at row
    // 0, column 1, spanning 2 columns, and its edit at row 1, column 1.
    const Place places[] = {{m_postcode, "Индекс", 0, 0, 1}, {m_postOffice, "ОПС доставки", 0, 1, 2},
                            {m_region, "Область", 0, 3, 1},  {m_district, "Район", 2, 0, 1},
                            {m_settlement, "НП", 2, 1, 2},   {m_street, "Улица", 2, 3, 1},
                            {m_building, "Корпус", 4, 0, 1}, {m_house, "Дом", 4, 1, 1},
                            {m_flat, "Квартира", 4, 2, 1}};
    for (auto [edit, caption, row, at, span] : places) {
        addressLayout->addWidget(new QLabel(caption), row, at, 1, span);
        addressLayout->addWidget(edit, row + 1, at, 1, span);
    }

    // The country starts disabled, and only CountryV enables it, for the ChooseAbroad rule.
    m_country = new LookupEdit("LEdit1");
    setUpField(m_country, itemWidth("To_str"), KeyFilter::Name, false);
    m_country->setEnabled(false);
    m_date = new QDateEdit;
    m_date->setObjectName("itemDate");
    m_date->setDisplayFormat("dd.MM.yyyy");
    enterMovesFocus(m_date);
    // The marks wait for a registered notice; the price is computed, never typed.
    m_marksGroup->setEnabled(false);
    m_postageGroup->setEnabled(false);
    auto* countryGroup = captionedGroup("countryGroup", "Страна назначения", m_country);
    auto* dateGroup = captionedGroup("dateGroup", "Дата ПО", m_date);
    QGridLayout* item = twoColumns(
        {countryGroup, m_noticeGroup, m_categoryGroup, m_numberGroup, dateGroup},
        {m_weightGroup, m_declaredValueGroup, m_cashOnDeliveryGroup, m_marksGroup, m_postageGroup});

    QLabel* tariffCheck = redLabel(list_messages::kOnlyForTariffCheck);
    tariffCheck->setObjectName("tariffCheckNotice");
    QHBoxLayout* buttons = buttonRow();
    buttons->insertWidget(0, tariffCheck);

    stack(addressee, address, item, {computeRow(), buttons});

    chainTabOrder(
        {m_surname, m_firstName, m_patronymic, m_vip,    m_phone,         m_postcode,       m_postOffice,
         m_region,  m_district,  m_settlement, m_street, m_building,      m_house,          m_flat,
         m_country, m_notice,    m_category,   m_weight, m_declaredValue, m_cashOnDelivery, m_marks,
         m_date,    m_fragile,   m_compute,    m_ok,     m_next,          m_cancel});

    // eventFilter casts whatever it watches to LookupEdit, so only these two lookup fields may
    // have this filter installed.
    for (LookupEdit* field : {m_country, m_settlement})
        field->installEventFilter(this);
    connect(m_country, &LookupEdit::chosen, this, [this] { m_country->setFocus(); });
    connect(m_settlement, &LookupEdit::chosen, this, &TForm8::settlementChosen);
    // The postcode fills the address before a click on a button saves the item.
    onExit(m_postcode, ExitTiming::AtOnce, [this] { postcodeLeft(); });

    // A price holds only for the inputs it was computed from: the operator changing one takes it away.
    watchPriceInputs(PriceWatch::OperatorEdits);
    // Country edits count as price inputs because abroad currentItem takes the country group from
    // the country shown.
    connect(m_country, &QLineEdit::textEdited, this, &TForm8::priceInputChanged);
    connect(m_country, &LookupEdit::chosen, this, &TForm8::priceInputChanged);
}

// ---- opening

void TForm8::prepare(const ItemRecord& record, const ListHeader& list, const QString& caption) {
    ItemWindow::prepare(record, list, caption);
    // The window is reused, so a new item starts with an empty country rather than the previous
    // item's.
    if (record.isNew()) {
        m_country->clear();
        markEntriesShown();
        return;
    }
    // A stored item shows its settlement among those of its postcode, and its country.
    if (m_list.N_po == codes::kDomestic) {
        // An unknown postcode yields no settlements, so bindSettlements leaves
        // m_settlementPostcode empty and settlement completion stays off.
        guarded(m_messenger, this, [&] {
            const QString postcode = record.Ind.value_or(QString()).trimmed();
            bindSettlements(postcode, Clients(m_storage).postcode(postcode).settlements);
        });
        // The stored name is set after binding, so it shows even when it is not among the
        // postcode's choices.
        m_settlement->setText(record.Gor_to.value_or(QString()));
    } else {
        m_country->setText(record.To_str.value_or(QString()).trimmed());
    }
    markEntriesShown();
}

bool TForm8::CountryV() {
    // The rule is kept in m_countryRule for chosenCountry, complete, currentItem and store. It
    // reads m_list, which prepare's call of the base class sets up.
    m_countryRule = ::CountryV(m_list.Pr, m_list.N_po);
    switch (m_countryRule) {
    case CountryRule::NotProcessed:
        m_messenger.information(this, list_messages::kNotProcessed);
        return false;
    case CountryRule::HomeCountry:
        // Emptying the rows and the choices drops the countries of a direction used earlier in
        // this reused window.
        m_countryRows.clear();
        m_country->setChoices({});
        m_country->clear();
        m_country->setEnabled(false);
        return true;
    case CountryRule::ChooseAbroad:
        m_country->setEnabled(true);
        guarded(m_messenger, this, [&] {
            // The countries are looked up by the list's direction number as text.
            m_countryRows = Clients(m_storage).countries(QString::number(m_list.N_po));
            QStringList names;
            for (const CountryRow& row : m_countryRows)
                names << row.Country;
            m_country->setChoices(names);
        });
        return true;
    }
    // Reached only if the rule holds a value outside the three enumerators.
    return false;
}

void TForm8::showItem(const ItemRecord& record) {
    const std::pair<QLineEdit*, ItemRecord::Text> texts[] = {
        {m_surname, &ItemRecord::F_to},    {m_firstName, &ItemRecord::I_to},
        {m_patronymic, &ItemRecord::O_to}, {m_phone, &ItemRecord::TEL_POL},
        {m_postcode, &ItemRecord::Ind},    {m_postOffice, &ItemRecord::Ind_name},
        {m_region, &ItemRecord::Obl_to},   {m_district, &ItemRecord::Raion_to},
        {m_street, &ItemRecord::Ul_to},    {m_building, &ItemRecord::K_to},
        {m_house, &ItemRecord::Dom_to},    {m_flat, &ItemRecord::Kv_to}};
    for (auto [edit, field] : texts)
        edit->setText((record.*field).value_or(QString()).trimmed());
    {
        // The blockers keep the toggle signals of both boxes from firing while a record is shown,
        // and they release them at the end of the block.
        QSignalBlocker vip(m_vip), fragile(m_fragile);
        m_vip->setChecked(record.Vruch == codes::kOn);
        m_fragile->setChecked(record.Strana == codes::kOn);
    }
    // An absent date, or one that is not ISO text, shows today's date instead.
    const QDate date = record.Data ? QDate::fromString(*record.Data, Qt::ISODate) : QDate();
    m_date->setDate(date.isValid() ? date : QDate::currentDate());
    selectCode(m_notice, record.Uved);
    showItemFields(record);
    showPrice(record.Summa);
}

void TForm8::FormActivate() {
    if (m_idle)
        m_idle->install([this] { IdleProc1(); });
    guarded(m_messenger, this, [&] {
        // Within the country the destination is the list's direction itself.
        if (m_list.N_po == codes::kDomestic)
            for (const LookupEntry& direction : directions(m_storage))
                if (direction.key == m_list.N_po)
                    m_country->setText(direction.text);
        // The tariff tables loaded here serve the fragile check and InsEd below, and they stay
        // loaded until done or the next price releases them.
        VpoFiltr();
        VesibleBox();
        // Fragile is offered only when a tariff is loaded and its Glass value is nonzero.
        m_fragile->setEnabled(m_tables.tariff && m_tables.tariff->Glass != 0);
        InsEd(m_session, m_tables, currentItem());
    });
    // In adding mode the settlement field loses the previous item's postcode binding.
    if (m_session.ListMode == codes::kAdding)
        LEdit2Clear();
    markEntriesShown();
    m_date->setFocus();
}

void TForm8::VesibleBox() {
    // The contract flag comes from the list's Dog; kind and direction come from Pr and N_po.
    const EntryFlags flags =
        entryFlags(m_storage, TariffTables::forContract(m_list.Dog == codes::kOn), m_list.Pr, m_list.N_po);
    m_session.CurOplata = m_list.Oplata;
    const TypedEntryEnabling enabling = typedEntryEnabling(flags, m_list);
    m_phone->setEnabled(enabling.phone);
    m_weightGroup->setEnabled(enabling.weight);
    // An empty optional leaves the group's enabled state as it was.
    if (enabling.cashOnDelivery)
        m_cashOnDeliveryGroup->setEnabled(*enabling.cashOnDelivery);
    if (enabling.declaredValue)
        m_declaredValueGroup->setEnabled(*enabling.declaredValue);
}

void TForm8::IdleProc1() {
    if (m_idle)
        m_idle->showClock();
}

void TForm8::VpoFiltr() {
    // The legacy pricing knows no contract tariff: the public tariff of the list's kind.
    m_tables = loadPricingTables(m_storage, m_list.Pr, m_list.N_po, false);
}

void TForm8::VpoNotFiltr() {
    // Assigning empty tables releases the tariff read by VpoFiltr.
    m_tables = PricingTables{};
}

void TForm8::LEdit2Clear() {
    // An empty postcode with no rows clears m_settlementPostcode, and that turns off settlement
    // completion in complete.
    bindSettlements({}, {});
    m_settlement->clear();
}

void TForm8::done(int result) {
    // The tables are released and the idle handler restored before the dialog closes.
    VpoNotFiltr();
    if (m_idle)
        m_idle->restore();
    QDialog::done(result);
}

// ---- address

void TForm8::bindSettlements(const QString& postcode, const QList<SettlementRow>& settlements) {
    // The postcode is kept only when it has settlements, so completion runs only against a
    // postcode the index knows.
    m_settlementPostcode = settlements.isEmpty() ? QString() : postcode;
    m_settlementRows = settlements;
    QStringList names;
    for (const SettlementRow& row : settlements)
        names << UpperCaseRus(row.Name);
    m_settlement->setChoices(names);
}

void TForm8::postcodeLeft() {
    guarded(m_messenger, this, [&] {
        // None means the postcode is not six characters long, the direction is not the home
        // country's, or the index lacks the postcode; the hand-typed fields then stay untouched.
        const std::optional<PostcodeAddress> address =
            typedPostcode(m_storage, m_postcode->text(), m_list.N_po);
        if (!address)
            return;
        m_region->setText(address->region);
        m_district->setText(address->district);
        m_postOffice->setText(address->postOffice);
        bindSettlements(m_postcode->text().trimmed(), address->settlements);
        // One settlement is the item's at once; among several the operator chooses.
        if (address->settlements.size() == 1) {
            m_settlement->setText(UpperCaseRus(address->settlements.first().Name));
        } else {
            // The list opens from the event loop, after the exit handling ends, and the isVisible
            // check skips it if the window has closed meanwhile.
            QTimer::singleShot(0, m_settlement, [this] {
                if (isVisible())
                    m_settlement->openList();
            });
        }
    });
}

void TForm8::settlementChosen(int) {
    m_settlement->setFocus();
}

QString TForm8::chosenSettlementType() const {
    // Both sides are trimmed and passed through foldText, and the first matching row decides the
    // type; a hand-typed name that no row matches gives an empty type.
    const QString shown = foldText(m_settlement->text().trimmed());
    for (const SettlementRow& row : m_settlementRows)
        if (foldText(row.Name.trimmed()) == shown)
            return settlementType(m_storage, row.Soato);
    return {};
}

std::optional<CountryRow> TForm8::chosenCountry() const {
    if (m_countryRule != CountryRule::ChooseAbroad)
        return std::nullopt;
    return directionCountry(m_storage, m_country->text(), m_list.N_po);
}

bool TForm8::eventFilter(QObject* watched, QEvent* event) {
    // Only key releases start completion, and every event still goes on to the base filter.
    if (event->type() == QEvent::KeyRelease)
        complete(static_cast<LookupEdit*>(watched), static_cast<const QKeyEvent*>(event));
    return QDialog::eventFilter(watched, event);
}

void TForm8::complete(LookupEdit* field, const QKeyEvent* key) {
    if (!startsCompletion(*key))
        return;
    // A space in an empty field clears it and resets the typed length, so a leading space never
    // starts a search.
    if (key->text() == " " && field->text().trimmed().isEmpty()) {
        field->clear();
        m_typedLength = 0;
        return;
    }
    // After a space the untrimmed length counts that space: "MIN " gives 4, while "MIN" typed by
    // letter gives 3.
    m_typedLength = int(key->text() == " " ? field->text().size() : field->text().trimmed().size());
    guarded(m_messenger, this, [&] {
        if (field == m_country) {
            if (m_countryRule != CountryRule::ChooseAbroad)
                return;
            // Countries complete only under ChooseAbroad, and only among the list direction's
            // countries.
            if (const auto hit = m_lookup.country(field->text().trimmed(), QString::number(m_list.N_po)))
                showCompletion(field, hit->Country);
            return;
        }
        // Settlements complete within the country, among those of the postcode the address has.
        if (m_list.N_po != codes::kDomestic || m_settlementPostcode.isEmpty())
            return;
        if (const auto hit = m_lookup.settlement(field->text().trimmed(), m_settlementPostcode))
            showCompletion(field, UpperCaseRus(hit->Name));
    });
}

// ---- the item

void TForm8::noticeChosen() {
    if (m_notice->currentIndex() < 0)
        return;
    const int notice = chosenKey(m_notice);
    // A VIP notice on a VIP item is free under the VIP special contract.
    const bool free = m_session.vipContract && notice == codes::kVipNotice && m_vip->isChecked();
    m_session.pricing.noticeKind = free ? codes::kNoNotice : notice;
    m_record.Uved = notice;
    marksFollowNotice(m_session.pricing.noticeKind == codes::kRegisteredNotice);
}

ItemNumberLimits TForm8::numberLimits() const {
    // The weight's bound is the public tariff's of the list's kind, the one this window prices by.
    return {weightLimit(loadPricingTables(m_storage, m_list.Pr, m_list.N_po, false))};
}

PostalItem TForm8::currentItem() const {
    // Abroad the country group is the chosen country's, so that the price is that of the destination shown.
    int group = m_record.N_tpo.value_or(0);
    if (m_countryRule == CountryRule::ChooseAbroad)
        if (const std::optional<CountryRow> country = chosenCountry())
            group = country->Group;
    return shownItem(group);
}

bool TForm8::price() {
    std::optional<double> weight, amount;
    // Only the fixed-price kind may be priced with an empty weight.
    if (m_list.Pr != codes::kFixedPriceKind && m_weight->text().trimmed().isEmpty()) {
        refuse(list_messages::kWeightMissing, m_weight);
        return false;
    }
    if (!readNumber(m_weight, ItemNumberField::Weight, weight) ||
        !readNumber(m_declaredValue, ItemNumberField::DeclaredValue, amount) ||
        !readNumber(m_cashOnDelivery, ItemNumberField::CashOnDelivery, amount))
        return false;
    try {
        const PostalItem item = currentItem();
        // The tables are reloaded because an earlier price or done may have released them, and
        // InsEd prepares the session for this item.
        VpoFiltr();
        InsEd(m_session, m_tables, item);
        // The charges of the notice chosen, or none where item preparation found the notice free (the VIP
        // notice under the VIP special contract).
        const NoticeCharges notice = m_tables.notice(m_session.pricing.noticeKind);
        const PricingResult result = JobRating(m_session, {Pricing::Legacy, m_tables, item, notice});
        // The tables are released right after the computation, and the catch branch releases them
        // too.
        VpoNotFiltr();
        if (!result.message.isEmpty())
            m_messenger.information(this, result.message);
        // Without a sum the price fails; any message from the pricing has already been shown.
        if (!result.Summa)
            return false;
        showPrice(result.Summa);
        return true;
    } catch (const UserError& e) {
        VpoNotFiltr();
        // The reason helps where the tariffs, not the weight, are at fault.
        refuse(list_messages::kWeightMissing + "\n" + e.message(), m_weight);
        return false;
    }
}

std::optional<ItemRecord> TForm8::store(const ItemNumbers& numbers) {
    // Abroad the item takes the code and group of its country: the country must be one of the direction's.
    std::optional<CountryRow> country;
    if (m_countryRule == CountryRule::ChooseAbroad) {
        // If the country lookup fails inside guarded, nothing is stored.
        if (!guarded(m_messenger, this, [&] { country = chosenCountry(); }))
            return std::nullopt;
        if (!country) {
            refuse(list_messages::kCountryMissing, m_country);
            return std::nullopt;
        }
    }
    // A price that an input has outlived is computed afresh; an item without a price is not stored.
    if (!m_record.Summa && !price())
        return std::nullopt;

    ItemRecord item = m_record;
    const std::pair<ItemRecord::Text, QLineEdit*> texts[] = {
        {&ItemRecord::F_to, m_surname},    {&ItemRecord::I_to, m_firstName},
        {&ItemRecord::O_to, m_patronymic}, {&ItemRecord::TEL_POL, m_phone},
        {&ItemRecord::Ind, m_postcode},    {&ItemRecord::Ind_name, m_postOffice},
        {&ItemRecord::Obl_to, m_region},   {&ItemRecord::Raion_to, m_district},
        {&ItemRecord::Ul_to, m_street},    {&ItemRecord::K_to, m_building},
        {&ItemRecord::Dom_to, m_house},    {&ItemRecord::Kv_to, m_flat}};
    // Empty or blank fields become none in the record.
    for (auto [field, edit] : texts)
        item.*field = typedText(edit);
    takeNumbers(item, numbers);
    item.Uved = chosenKey(m_notice);
    // Tip_N is left empty here and filled inside guarded, because chosenSettlementType queries
    // storage.
    TypedAddressEntry entry{.Pravit = chosenMark(),
                            .vip = m_vip->isChecked(),
                            .settlement = m_settlement->text().trimmed(),
                            .country = m_country->text(),
                            .Tip_N = {},
                            .countryRow = country};
    // A failure reported by guarded returns none, so the window keeps its entries for correction.
    if (!guarded(m_messenger, this, [&] {
            entry.Tip_N = chosenSettlementType();
            NextSpo(m_storage, m_session, m_list, item, entry);
        }))
        return std::nullopt;
    return item;
}

void TForm8::startNext(ItemRecord next) {
    // The weight, sender kind, category and notice go on to the next item.
    next.Mkat = m_session.senderKind;
    // An empty category carries 0 to the next item.
    next.Otpr = m_category->currentText().isEmpty() ? 0 : chosenKey(m_category);
    next.Uved = chosenKey(m_notice);
    next.Mas =
        enteredNumber(m_weight->text().trimmed(), list_messages::kWeightCaption); // read at saving already
    loadItem(next);
    // The settlement binding is cleared after loadItem so that the next item starts without the
    // previous postcode's choices.
    LEdit2Clear();
    markEntriesShown();
    m_surname->setFocus();
}

QStringList TForm8::ownEntries() const {
    // Collects the window's own fields, ten address texts plus the date as ISO text, in a fixed
    // order.
    QStringList shown;
    for (const QLineEdit* field :
         std::initializer_list<const QLineEdit*>{m_postcode, m_postOffice, m_region, m_district, m_settlement,
                                                 m_street, m_building, m_house, m_flat, m_country})
        shown << field->text();
    shown << m_date->date().toString(Qt::ISODate);
    return shown;
}
