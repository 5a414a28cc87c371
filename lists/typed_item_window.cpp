#include "lists/typed_item_window.h"

#include "core/codes.h"
#include "core/common.h"
#include "core/errors.h"
#include "core/number_text.h"
#include "core/schema.h"
#include "core/session.h"
#include "lists/item_save.h"
#include "lists/list_messages.h"
#include "reference/clients.h"
#include "reference/reference_messages.h"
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
#include <QVBoxLayout>

namespace {

// Long enough for any weight or amount.
constexpr int kNumberLength = 15;

int itemWidth(const char* field) {
    return schema::width(schema::Alias::Dept, "Spo", field);
}

// A text field as the items table stores it: none for an empty text.
std::optional<QString> typedText(const QLineEdit* field) {
    const QString text = field->text().trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

TForm8::TForm8(Storage& storage, Session& session, Messenger& messenger, QWidget* parent)
    : QDialog(parent), m_storage(storage), m_session(session), m_messenger(messenger), m_lookup(storage) {
    setObjectName("TForm8");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    buildControls();
}

void TForm8::buildControls() {
    m_surname = namedLineEdit("surname");
    m_firstName = namedLineEdit("firstName");
    m_patronymic = namedLineEdit("patronymic");
    const std::pair<QLineEdit*, const char*> names[] = {
        {m_surname, "F_to"}, {m_firstName, "I_to"}, {m_patronymic, "O_to"}};
    for (auto [edit, field] : names)
        setUpField(edit, itemWidth(field), KeyFilter::Name, true);
    m_vip = new QCheckBox("VIP");
    m_vip->setObjectName("vip");
    m_phone = namedLineEdit("phone");
    setUpField(m_phone, kPhoneLength, KeyFilter::Digit, false);

    auto* addressee = new QGroupBox("Адресат");
    addressee->setObjectName("addresseeGroup");
    auto* addresseeLayout = new QGridLayout(addressee);
    const std::pair<const char*, QLineEdit*> captions[] = {
        {"Фамилия", m_surname}, {"Имя", m_firstName}, {"Отчество", m_patronymic}};
    int column = 0;
    for (auto [caption, edit] : captions) {
        addresseeLayout->addWidget(new QLabel(caption), 0, column);
        addresseeLayout->addWidget(edit, 1, column++);
    }
    auto* phone = new QHBoxLayout;
    phone->addWidget(m_vip);
    phone->addStretch();
    phone->addWidget(new QLabel("Телефон"));
    phone->addWidget(redLabel("+"));
    phone->addWidget(m_phone);
    addresseeLayout->addLayout(phone, 2, 0, 1, 3);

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
    m_settlement = new LookupEdit("LEdit2");
    setUpField(m_settlement, itemWidth("Gor_to"), KeyFilter::Name, true);

    auto* address = new QGroupBox("Адрес ПО");
    address->setObjectName("addressGroup");
    auto* addressLayout = new QGridLayout(address);
    using Place = std::tuple<QWidget*, const char*, int, int, int>;
    const Place places[] = {{m_postcode, "Индекс", 0, 0, 1}, {m_postOffice, "ОПС доставки", 0, 1, 2},
                            {m_region, "Область", 0, 3, 1},  {m_district, "Район", 2, 0, 1},
                            {m_settlement, "НП", 2, 1, 2},   {m_street, "Улица", 2, 3, 1},
                            {m_building, "Корпус", 4, 0, 1}, {m_house, "Дом", 4, 1, 1},
                            {m_flat, "Квартира", 4, 2, 1}};
    for (auto [edit, caption, row, at, span] : places) {
        addressLayout->addWidget(new QLabel(caption), row, at, 1, span);
        addressLayout->addWidget(edit, row + 1, at, 1, span);
    }

    m_country = new LookupEdit("LEdit1");
    setUpField(m_country, itemWidth("To_str"), KeyFilter::Name, false);
    m_country->setEnabled(false);
    m_notice = new QComboBox;
    m_notice->setObjectName("notice");
    m_category = new QComboBox;
    m_category->setObjectName("category");
    m_weight = namedLineEdit("weight");
    m_declaredValue = namedLineEdit("declaredValue");
    m_cashOnDelivery = namedLineEdit("cashOnDelivery");
    for (QLineEdit* number : {m_weight, m_declaredValue, m_cashOnDelivery})
        setUpField(number, kNumberLength, KeyFilter::Decimal, false);
    m_marks = new QComboBox;
    m_marks->setObjectName("specialMarks");
    m_number = namedLineEdit("itemNumber");
    m_date = new QDateEdit;
    m_date->setObjectName("itemDate");
    m_date->setDisplayFormat("dd.MM.yyyy");
    m_postage = namedLineEdit("postage");
    m_postage->setReadOnly(true);
    m_fragile = new QCheckBox("\"Осторожно!\"");
    m_fragile->setObjectName("fragile");
    for (QWidget* widget :
         std::initializer_list<QWidget*>{m_vip, m_notice, m_category, m_marks, m_date, m_fragile})
        enterMovesFocus(widget);

    auto* countryGroup = captionedGroup("countryGroup", "Страна назначения", m_country);
    auto* noticeGroup = captionedGroup("noticeGroup", "Уведомление", m_notice);
    auto* categoryGroup = captionedGroup("categoryGroup", "Категория ПО", m_category);
    m_weightGroup = captionedGroup("weightGroup", list_messages::kWeightCaption, m_weight);
    m_declaredValueGroup =
        captionedGroup("declaredValueGroup", list_messages::kDeclaredValueCaption, m_declaredValue);
    m_cashOnDeliveryGroup =
        captionedGroup("cashOnDeliveryGroup", list_messages::kCashOnDeliveryCaption, m_cashOnDelivery);
    m_marksGroup = captionedGroup("specialMarksGroup", "Особые отметки", m_marks);
    m_marksGroup->setEnabled(false);
    auto* numberGroup = captionedGroup("numberGroup", "Номер ПО", m_number);
    numberGroup->setEnabled(false);
    auto* dateGroup = captionedGroup("dateGroup", "Дата ПО", m_date);
    auto* postageGroup = captionedGroup("postageGroup", "Стоимость ПО", m_postage);
    postageGroup->setEnabled(false);

    auto* item = new QGridLayout;
    QWidget* left[] = {countryGroup, noticeGroup, categoryGroup, numberGroup, dateGroup};
    QWidget* right[] = {m_weightGroup, m_declaredValueGroup, m_cashOnDeliveryGroup, m_marksGroup,
                        postageGroup};
    for (int row = 0; row < 5; ++row) {
        item->addWidget(left[row], row, 0);
        item->addWidget(right[row], row, 1);
    }

    m_compute = new QPushButton("Нажать !!!");
    m_compute->setObjectName("compute");
    auto* compute = new QHBoxLayout;
    compute->addWidget(m_fragile);
    compute->addStretch();
    compute->addWidget(m_compute);

    QLabel* tariffCheck = redLabel(list_messages::kOnlyForTariffCheck);
    tariffCheck->setObjectName("tariffCheckNotice");

    m_ok = new QPushButton("Ok");
    m_ok->setObjectName("ok");
    m_next = new QPushButton("Следующее");
    m_next->setObjectName("next");
    m_next->setEnabled(false);
    m_cancel = new QPushButton("Cancel");
    m_cancel->setObjectName("cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(tariffCheck);
    buttons->addStretch();
    for (QPushButton* button : {m_ok, m_next, m_cancel})
        buttons->addWidget(button);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(addressee);
    layout->addWidget(address);
    layout->addLayout(item);
    layout->addLayout(compute);
    layout->addLayout(buttons);

    QWidget* order[] = {
        m_surname, m_firstName, m_patronymic, m_vip,    m_phone,         m_postcode,       m_postOffice,
        m_region,  m_district,  m_settlement, m_street, m_building,      m_house,          m_flat,
        m_country, m_notice,    m_category,   m_weight, m_declaredValue, m_cashOnDelivery, m_marks,
        m_date,    m_fragile,   m_compute,    m_ok,     m_next,          m_cancel};
    for (size_t k = 1; k < std::size(order); ++k)
        setTabOrder(order[k - 1], order[k]);

    for (LookupEdit* field : {m_country, m_settlement})
        field->installEventFilter(this);
    connect(m_country, &LookupEdit::chosen, this, [this] { m_country->setFocus(); });
    connect(m_settlement, &LookupEdit::chosen, this, &TForm8::settlementChosen);
    // The postcode fills the address before a click on a button saves the item.
    onExit(m_postcode, ExitTiming::AtOnce, [this] { postcodeLeft(); });

    connect(m_vip, &QCheckBox::toggled, this,
            [this](bool on) { m_record.Vruch = on ? codes::kOn : codes::kOff; });
    connect(m_fragile, &QCheckBox::toggled, this,
            [this](bool on) { m_record.Strana = on ? codes::kOn : codes::kOff; });
    connect(m_category, &QComboBox::activated, this, &TForm8::categoryChosen);
    connect(m_notice, &QComboBox::activated, this, &TForm8::noticeChosen);
    onExit(m_notice, ExitTiming::AtOnce, [this] { noticeChosen(); });
    connect(m_marks, &QComboBox::activated, this, [this] { m_record.Pravit = chosenKey(m_marks); });
    connect(m_cashOnDelivery, &QLineEdit::textChanged, this, &TForm8::cashOnDeliveryChanged);
    onExit(m_cashOnDelivery, ExitTiming::AtOnce, [this] { cashOnDeliveryChanged(); });

    // A price holds only for the inputs it was computed from: the operator changing one takes it away.
    for (QLineEdit* number : {m_weight, m_declaredValue, m_cashOnDelivery})
        connect(number, &QLineEdit::textEdited, this, &TForm8::priceOutdated);
    for (QComboBox* box : {m_notice, m_category, m_marks})
        connect(box, &QComboBox::activated, this, &TForm8::priceOutdated);
    for (QCheckBox* box : {m_fragile, m_vip})
        connect(box, &QCheckBox::clicked, this, &TForm8::priceOutdated);
    connect(m_country, &QLineEdit::textEdited, this, &TForm8::priceOutdated);
    connect(m_country, &LookupEdit::chosen, this, &TForm8::priceOutdated);

    const std::pair<QLineEdit*, ItemNumberField> numbers[] = {
        {m_weight, ItemNumberField::Weight},
        {m_declaredValue, ItemNumberField::DeclaredValue},
        {m_cashOnDelivery, ItemNumberField::CashOnDelivery}};
    for (const auto& [field, what] : numbers)
        onExit(field, ExitTiming::Settled, [this, field, what] {
            std::optional<double> value;
            readNumber(field, what, value);
        });
    // The phone is judged once the focus has settled, and only on the item the operator left it on: a click
    // on "Следующее" puts the next item, with its empty phone, on the window before that.
    onExit(m_phone, ExitTiming::AtOnce, [this] { m_phoneLeftFor = m_itemSerial; });
    onExit(m_phone, ExitTiming::Settled, [this] {
        if (m_phoneLeftFor == m_itemSerial)
            phoneLeft();
    });
    connect(m_compute, &QPushButton::clicked, this, &TForm8::compute);
    connect(m_ok, &QPushButton::clicked, this, &TForm8::confirm);
    connect(m_next, &QPushButton::clicked, this, &TForm8::saveAndNext);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// ---- opening

void TForm8::prepare(const ItemRecord& record, const ListHeader& list, const QString& caption) {
    setWindowTitle(caption);
    m_list = list;
    m_storedAny = false;
    const bool adding = record.isNew();
    m_next->setEnabled(adding);
    guarded(m_messenger, this, [&] { loadChoices(); });
    loadItem(record);
    if (adding) {
        m_country->clear();
        return;
    }
    // A stored item shows its settlement among those of its postcode, and its country.
    if (m_list.N_po == codes::kDomestic) {
        guarded(m_messenger, this, [&] {
            const QString postcode = record.Ind.value_or(QString()).trimmed();
            bindSettlements(postcode, Clients(m_storage).postcode(postcode).settlements);
        });
        m_settlement->setText(record.Gor_to.value_or(QString()));
    } else {
        m_country->setText(record.To_str.value_or(QString()).trimmed());
    }
}

bool TForm8::CountryV() {
    m_countryRule = ::CountryV(m_list.Pr, m_list.N_po);
    switch (m_countryRule) {
    case CountryRule::NotProcessed:
        m_messenger.information(this, list_messages::kNotProcessed);
        return false;
    case CountryRule::HomeCountry:
        m_countryRows.clear();
        m_country->setChoices({});
        m_country->clear();
        m_country->setEnabled(false);
        return true;
    case CountryRule::ChooseAbroad:
        m_country->setEnabled(true);
        guarded(m_messenger, this, [&] {
            m_countryRows = Clients(m_storage).countries(QString::number(m_list.N_po));
            QStringList names;
            for (const CountryRow& row : m_countryRows)
                names << row.Country;
            m_country->setChoices(names);
        });
        return true;
    }
    return false;
}

void TForm8::loadChoices() {
    fillCodes(m_category, categories(m_storage));
    fillCodes(m_notice, notices(m_storage));
    fillCodes(m_marks, specialMarks(m_storage));
}

void TForm8::loadItem(const ItemRecord& record) {
    m_record = record;
    ++m_itemSerial;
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
        QSignalBlocker vip(m_vip), fragile(m_fragile);
        m_vip->setChecked(record.Vruch == codes::kOn);
        m_fragile->setChecked(record.Strana == codes::kOn);
    }
    m_number->setText(record.Nom ? QString::number(*record.Nom) : QString());
    const QDate date = record.Data ? QDate::fromString(*record.Data, Qt::ISODate) : QDate();
    m_date->setDate(date.isValid() ? date : QDate::currentDate());
    selectCode(m_notice, record.Uved);
    selectCode(m_category, record.Otpr);
    selectCode(m_marks, record.Pravit);
    m_marksGroup->setEnabled(m_list.N_po == codes::kDomestic && record.Uved == codes::kRegisteredNotice);
    m_weight->setText(storedNumberText(record.Mas));
    m_declaredValue->setText(storedNumberText(record.Cena));
    m_cashOnDelivery->setText(storedNumberText(record.Np));
    m_postage->setText(record.Summa ? fixedNumberText(*record.Summa) : QString());
}

void TForm8::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormActivate();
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
        VpoFiltr();
        VesibleBox();
        m_fragile->setEnabled(m_tables.tariff && m_tables.tariff->Glass != 0);
        InsEd(m_session, m_tables, currentItem());
    });
    if (m_session.ListMode == codes::kAdding)
        LEdit2Clear();
    m_date->setFocus();
}

void TForm8::VesibleBox() {
    const EntryFlags flags =
        entryFlags(m_storage, TariffTables::forContract(m_list.Dog == codes::kOn), m_list.Pr, m_list.N_po);
    m_session.CurOplata = m_list.Oplata;
    const TypedEntryEnabling enabling = typedEntryEnabling(flags, m_list);
    m_phone->setEnabled(enabling.phone);
    m_weightGroup->setEnabled(enabling.weight);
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
    m_tables = PricingTables{};
}

void TForm8::LEdit2Clear() {
    bindSettlements({}, {});
    m_settlement->clear();
}

void TForm8::done(int result) {
    VpoNotFiltr();
    if (m_idle)
        m_idle->restore();
    QDialog::done(result);
}

// ---- address

void TForm8::bindSettlements(const QString& postcode, const QList<SettlementRow>& settlements) {
    m_settlementPostcode = settlements.isEmpty() ? QString() : postcode;
    m_settlementRows = settlements;
    QStringList names;
    for (const SettlementRow& row : settlements)
        names << UpperCaseRus(row.Name);
    m_settlement->setChoices(names);
}

void TForm8::postcodeLeft() {
    guarded(m_messenger, this, [&] {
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
    if (event->type() == QEvent::KeyRelease)
        complete(static_cast<LookupEdit*>(watched), static_cast<const QKeyEvent*>(event));
    return QDialog::eventFilter(watched, event);
}

void TForm8::complete(LookupEdit* field, const QKeyEvent* key) {
    if (!startsCompletion(*key))
        return;
    if (key->text() == " " && field->text().trimmed().isEmpty()) {
        field->clear();
        m_typedLength = 0;
        return;
    }
    m_typedLength = int(key->text() == " " ? field->text().size() : field->text().trimmed().size());
    guarded(m_messenger, this, [&] {
        if (field == m_country) {
            if (m_countryRule != CountryRule::ChooseAbroad)
                return;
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

void TForm8::showCompletion(QLineEdit* field, const QString& text) {
    field->setText(text);
    const int length = int(text.size());
    const int typed = std::min(m_typedLength, length);
    field->setSelection(typed, length - typed);
    field->setFocus();
}

// ---- the item

void TForm8::categoryChosen() {
    m_session.pricing.category = chosenKey(m_category);
    m_record.Otpr = chosenKey(m_category);
}

void TForm8::noticeChosen() {
    if (m_notice->currentIndex() < 0)
        return;
    const int notice = chosenKey(m_notice);
    // A VIP notice on a VIP item is free under the VIP special contract.
    const bool free = m_session.vipContract && notice == codes::kVipNotice && m_vip->isChecked();
    m_session.pricing.noticeKind = free ? codes::kNoNotice : notice;
    m_record.Uved = notice;
    const bool registered = m_session.pricing.noticeKind == codes::kRegisteredNotice;
    m_marksGroup->setEnabled(registered);
    if (registered)
        return;
    QSignalBlocker blocker(m_marks);
    m_marks->setCurrentIndex(m_marks->count() > 0 ? 0 : -1);
    if (m_marks->count() > 0)
        m_record.Pravit = chosenKey(m_marks);
    else
        m_record.Pravit.reset();
}

void TForm8::cashOnDeliveryChanged() {
    // The declared value is never below the cash-on-delivery amount; a list of cash on delivery without
    // declared value declares none.
    if (m_list.Npnoc == codes::kOn) {
        if (m_declaredValue->text() != "0")
            m_declaredValue->setText("0");
        return;
    }
    const QString amount = m_cashOnDelivery->text().trimmed();
    if (!amount.isEmpty() && SafeStrToFloat(m_declaredValue->text().trimmed()) < SafeStrToFloat(amount))
        m_declaredValue->setText(amount);
}

void TForm8::priceOutdated() {
    m_record.Summa.reset();
    m_postage->clear();
}

void TForm8::phoneLeft() {
    if (m_phone->isEnabled())
        checkPhone();
}

bool TForm8::checkPhone() {
    if (!isFullPhone(m_phone->text())) {
        refuse(reference_messages::kPhoneRefusal, m_phone);
        return false;
    }
    return true;
}

bool TForm8::readNumber(QLineEdit* field, ItemNumberField what, std::optional<double>& value) {
    try {
        // The weight's bound is the public tariff's of the list's kind, the one this window prices by.
        const ItemNumberLimits limits{
            weightLimit(loadPricingTables(m_storage, m_list.Pr, m_list.N_po, false))};
        value = enteredNumber(field->text(), what, limits);
        return true;
    } catch (const UserError& e) {
        refuse(e.message(), field);
        return false;
    }
}

void TForm8::refuse(const QString& text, QWidget* focus) {
    m_messenger.information(this, text);
    focus->setFocus();
}

PostalItem TForm8::currentItem() const {
    // Abroad the country group is the chosen country's, so that the price is that of the destination shown.
    int group = m_record.N_tpo.value_or(0);
    if (m_countryRule == CountryRule::ChooseAbroad)
        if (const std::optional<CountryRow> country = chosenCountry())
            group = country->Group;
    return {.Mas = SafeStrToFloat(m_weight->text().trimmed()),
            .Cena = SafeStrToFloat(m_declaredValue->text().trimmed()),
            .Strana = m_fragile->isChecked() ? codes::kOn : codes::kOff,
            .Uved = chosenKey(m_notice),
            .Otpr = chosenKey(m_category),
            .N_tpo = group,
            .Vruch = m_vip->isChecked() ? codes::kOn : codes::kOff};
}

bool TForm8::price() {
    std::optional<double> weight, amount;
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
        VpoFiltr();
        InsEd(m_session, m_tables, item);
        // The charges of the notice chosen, or none where item preparation found the notice free (the VIP
        // notice under the VIP special contract).
        const NoticeCharges notice = m_tables.notice(m_session.pricing.noticeKind);
        const PricingResult result = JobRating(m_session, {Pricing::Legacy, m_tables, item, notice});
        VpoNotFiltr();
        if (!result.message.isEmpty())
            m_messenger.information(this, result.message);
        if (!result.Summa)
            return false;
        m_record.Summa = *result.Summa;
        m_postage->setText(fixedNumberText(*result.Summa));
        return true;
    } catch (const UserError& e) {
        VpoNotFiltr();
        // The reason helps where the tariffs, not the weight, are at fault.
        refuse(list_messages::kWeightMissing + "\n" + e.message(), m_weight);
        return false;
    }
}

void TForm8::compute() {
    price();
}

bool TForm8::save() {
    if (m_surname->text().trimmed().isEmpty()) {
        refuse(list_messages::kSurnameMissing, m_surname);
        return false;
    }
    std::optional<double> weight, cashOnDelivery, declaredValue;
    if (!readNumber(m_weight, ItemNumberField::Weight, weight) ||
        !readNumber(m_cashOnDelivery, ItemNumberField::CashOnDelivery, cashOnDelivery) ||
        !readNumber(m_declaredValue, ItemNumberField::DeclaredValue, declaredValue))
        return false;
    try {
        checkDeclaredValue(declaredValue, cashOnDelivery, m_list.Npnoc == codes::kOn);
    } catch (const UserError& e) {
        refuse(e.message(), m_declaredValue);
        return false;
    }
    // The phone shown is the item's: a phone the operator never left is judged now.
    if (m_phone->isEnabled() && !checkPhone())
        return false;
    // Abroad the item takes the code and group of its country: the country must be one of the direction's.
    std::optional<CountryRow> country;
    if (m_countryRule == CountryRule::ChooseAbroad) {
        if (!guarded(m_messenger, this, [&] { country = chosenCountry(); }))
            return false;
        if (!country) {
            refuse(list_messages::kCountryMissing, m_country);
            return false;
        }
    }
    // A price that an input has outlived is computed afresh; an item without a price is not stored.
    if (!m_record.Summa && !price())
        return false;

    ItemRecord item = m_record;
    const std::pair<ItemRecord::Text, QLineEdit*> texts[] = {
        {&ItemRecord::F_to, m_surname},    {&ItemRecord::I_to, m_firstName},
        {&ItemRecord::O_to, m_patronymic}, {&ItemRecord::TEL_POL, m_phone},
        {&ItemRecord::Ind, m_postcode},    {&ItemRecord::Ind_name, m_postOffice},
        {&ItemRecord::Obl_to, m_region},   {&ItemRecord::Raion_to, m_district},
        {&ItemRecord::Ul_to, m_street},    {&ItemRecord::K_to, m_building},
        {&ItemRecord::Dom_to, m_house},    {&ItemRecord::Kv_to, m_flat}};
    for (auto [field, edit] : texts)
        item.*field = typedText(edit);
    item.Mas = weight;
    item.Np = cashOnDelivery;
    item.Cena = declaredValue.value_or(0);
    item.Uved = chosenKey(m_notice);
    const bool marked = m_marksGroup->isEnabled() && !m_marks->currentText().trimmed().isEmpty();
    TypedAddressEntry entry{.Pravit = marked ? chosenKey(m_marks) : 0,
                            .vip = m_vip->isChecked(),
                            .settlement = m_settlement->text().trimmed(),
                            .country = m_country->text(),
                            .Tip_N = {},
                            .countryRow = country};
    if (!guarded(m_messenger, this, [&] {
            entry.Tip_N = chosenSettlementType();
            NextSpo(m_storage, m_session, m_list, item, entry);
        }))
        return false;
    m_record = item;
    m_storedAny = true;
    return true;
}

void TForm8::confirm() {
    if (save())
        accept();
}

void TForm8::saveAndNext() {
    if (m_surname->text().trimmed().isEmpty()) {
        refuse(list_messages::kSurnameMissing, m_surname);
        return;
    }
    // The weight, sender kind, category and notice go on to the next item.
    const QString weight = m_weight->text().trimmed();
    const int category = m_category->currentText().isEmpty() ? 0 : chosenKey(m_category);
    const int notice = chosenKey(m_notice);
    if (!save())
        return;
    if (!guarded(m_messenger, this, [&] {
            ItemRecord next = newItemRecord(m_storage, m_session, m_list);
            next.Mkat = m_session.senderKind;
            next.Otpr = category;
            next.Uved = notice;
            next.Mas = enteredNumber(weight, list_messages::kWeightCaption); // read at saving already
            loadItem(next);
            LEdit2Clear();
        }))
        return;
    m_surname->setFocus();
}
