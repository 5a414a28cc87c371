/*
 * A dialog for one ClientList creation. The left side holds the item parameters applied to every
 * moved client; the right side shows a grid of clients on offer above a grid of chosen items, with
 * four arrow buttons between them. run hands the creation over and blocks in exec, and the first
 * show calls FormActivate, which reads the list's tariffs to enable fields and fills both grids.
 * The down arrows check the parameters and the item number first. Each arrow calls the matching
 * ClientList step, then reloads both grids and updates the number, since staging changes what each
 * grid shows. Save and Cancel end the dialog, and run then drops the creation, which releases its
 * staging lock.
 */
#include "lists/client_list_window.h"

#include "core/codes.h"
#include "core/common.h"
#include "core/errors.h"
#include "core/session.h"
#include "core/storage.h"
#include "lists/item_entry.h"
#include "lists/list_messages.h"
#include "tariffs/pricing_tables.h"
#include "widgets/entry_fields.h"
#include "widgets/grid_model.h"
#include "widgets/handler_guard.h"
#include "widgets/messenger.h"
#include "widgets/progress_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Item numbers are whole numbers of the item's integer field.
constexpr int kItemNumberLength = 9;
// Weights and amounts as typed.
constexpr int kAmountLength = 12;

// Puts one control, and an optional unit label after it, in a titled box; through its layout the
// box becomes their parent.
QGroupBox* group(const char* name, const QString& title, QWidget* content, QWidget* unit = nullptr) {
    auto* box = new QGroupBox(title);
    box->setObjectName(name);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(6, 2, 6, 4);
    layout->addWidget(content);
    if (unit)
        layout->addWidget(unit);
    return box;
}

QLineEdit* lineEdit(const char* name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    return edit;
}

QComboBox* lookup(const char* name) {
    auto* box = new QComboBox;
    box->setObjectName(name);
    enterMovesFocus(box);
    return box;
}

QTableView* grid(const char* name, GridModel* model) {
    auto* view = new QTableView;
    view->setObjectName(name);
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->setDefaultSectionSize(20);
    view->verticalHeader()->hide();
    return view;
}

void fill(QComboBox* box, const QList<LookupEntry>& entries) {
    // Signals are blocked while the rows are rebuilt, so clearing and refilling does not fire the
    // box's handlers.
    QSignalBlocker blocker(box);
    const QVariant current = box->currentData();
    box->clear();
    for (const LookupEntry& e : entries)
        box->addItem(e.text, e.key);
    // The row chosen last stays current; the first row the first time.
    const int again = current.isValid() ? box->findData(current) : -1;
    // Example: key 3 was current and is still listed, so it stays current; if it is gone, row 0
    // becomes current; an empty list leaves no current row.
    box->setCurrentIndex(again >= 0 ? again : (box->count() > 0 ? 0 : -1));
}

int keyOf(const QComboBox* box) {
    // The key of the current row, or 0 when the box has no current row.
    return box->currentIndex() >= 0 ? box->currentData().toInt() : 0;
}

double amountOf(const QLineEdit* field, const QString& what) {
    // A field that yields no number counts as 0.
    return enteredNumber(field->text(), what).value_or(0);
}

// Shows a grid's rows again and puts the cursor back on the row it was on, or the
// last one when fewer are left.
void showAgainAt(QTableView* view, GridModel* model, const GridQuery* query, Storage* storage) {
    // The row is read before the reload. A missing current row (-1) becomes 0.
    const int row = std::max(view->currentIndex().row(), 0);
    if (query)
        model->show(*query, *storage);
    else
        model->refresh();
    // Column 0 is the identity column and is hidden again after each reload. The cursor goes to
    // column 1, the first visible one. Example: cursor on row 7 with 5 rows left lands on row 4.
    view->hideColumn(0);
    if (model->rowCount() > 0)
        view->setCurrentIndex(model->index(std::min(row, model->rowCount() - 1), 1));
}

} // namespace

TForm3::TForm3(Storage& storage, Session& session, Messenger& messenger, QWidget* parent)
    : QDialog(parent), m_storage(storage), m_session(session), m_messenger(messenger) {
    setObjectName("TForm3");
    setWindowTitle(list_messages::kClientListCaption);
    // No title-bar buttons: the window ends through "Сохранить" or "Отмена".
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    buildControls();
    setFixedSize(795, 600);
}

TForm3::~TForm3() = default;

void TForm3::buildControls() {
    m_number = lineEdit("Edit1");
    setUpField(m_number, kItemNumberLength, KeyFilter::Digit, false);
    m_category = lookup("LEdit1");
    // Category, the three amounts, the marks box and fragile start disabled; FormActivate enables
    // them from the list's tariffs.
    m_category->setEnabled(false);
    m_notice = lookup("LEdit3");
    m_weight = lineEdit("Edit2");
    m_cashOnDelivery = lineEdit("Edit4");
    m_declaredValue = lineEdit("Edit3");
    for (QLineEdit* amount : {m_weight, m_cashOnDelivery, m_declaredValue}) {
        setUpField(amount, kAmountLength, KeyFilter::Decimal, false);
        amount->setEnabled(false);
    }
    m_marks = lookup("LEdit4");
    m_fragile = new QCheckBox("\"Осторожно!\"");
    m_fragile->setObjectName("CheckBox1");
    m_fragile->setEnabled(false);
    enterMovesFocus(m_fragile);
    m_save = new QPushButton("Сохранить");
    m_save->setObjectName("BitBtn2");
    m_cancel = new QPushButton("Отмена");
    m_cancel->setObjectName("BitBtn1");

    auto* unit = new QLabel("г.");
    m_cashOnDeliveryGroup = group("GBox3", list_messages::kCashOnDeliveryCaption, m_cashOnDelivery);
    m_marksGroup = group("GBox1", "Особые отметки", m_marks);
    m_marksGroup->setEnabled(false);

    auto* parametersBox = new QGroupBox("Параметры ПО");
    parametersBox->setObjectName("GBoxParameters");
    parametersBox->setFixedWidth(210);
    auto* left = new QVBoxLayout(parametersBox);
    left->addWidget(group("GBoxNumber", "Номер ПО", m_number));
    left->addWidget(group("GBoxCategory", "Категория ПО", m_category));
    left->addWidget(group("GBoxNotice", "Уведомление", m_notice));
    left->addWidget(group("GBoxWeight", list_messages::kWeightCaption, m_weight, unit));
    left->addWidget(m_cashOnDeliveryGroup);
    left->addWidget(group("GBoxValue", list_messages::kDeclaredValueCaption, m_declaredValue));
    left->addWidget(m_marksGroup);
    left->addWidget(m_fragile);
    left->addStretch();
    left->addWidget(m_save);
    left->addWidget(m_cancel);

    m_offered = new GridModel(this);
    m_chosen = new GridModel(this);
    m_offeredGrid = grid("DBGrid1", m_offered);
    m_chosenGrid = grid("DBGrid2", m_chosen);

    auto* moves = new QHBoxLayout;
    moves->addStretch();
    // Each arrow button is one row of this table, with its handler as a member-function pointer,
    // so the loop below builds and connects all four the same way.
    const struct {
        const char* name;
        const char* text;
        const char* hint;
        void (TForm3::*handler)();
    } buttons[] = {{"SB4", "↓", "Перенести выбранных клиентов в список", &TForm3::SB4Click},
                   {"SB3", "↓↓", "Перенести всех клиентов в список", &TForm3::SB3Click},
                   {"SB2", "↑", "Вернуть выбранных клиентов из списка", &TForm3::SB2Click},
                   {"SB1", "↑↑", "Вернуть всех клиентов из списка", &TForm3::SB1Click}};
    for (const auto& b : buttons) {
        auto* button = new QPushButton(b.text);
        button->setObjectName(b.name);
        button->setToolTip(b.hint);
        button->setFixedWidth(48);
        // Not auto-default: in a QDialog a focused auto-default button becomes the default one,
        // and Enter pressed in a field could then click it.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, b.handler);
        moves->addWidget(button);
    }
    moves->addStretch();

    m_byAccount = new QRadioButton("По лицевому");
    m_byAccount->setObjectName("RB1");
    m_byAccount->setChecked(true);
    m_bySurname = new QRadioButton("По фамилии");
    m_bySurname->setObjectName("RB2");
    auto* sorting = new QGroupBox("Сортировка клиентов");
    auto* sortingLayout = new QHBoxLayout(sorting);
    sortingLayout->addWidget(m_byAccount);
    sortingLayout->addWidget(m_bySurname);
    sortingLayout->addStretch();

    auto* right = new QVBoxLayout;
    right->addWidget(m_offeredGrid, 1);
    right->addLayout(moves);
    right->addWidget(m_chosenGrid, 1);
    right->addWidget(sorting);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(parametersBox);
    layout->addLayout(right, 1);

    // activated fires only on a user's choice, not when fill sets the current row, so FormActivate
    // calls LEdit3CloseUp itself.
    connect(m_notice, &QComboBox::activated, this, &TForm3::LEdit3CloseUp);
    connect(m_byAccount, &QRadioButton::clicked, this, &TForm3::RB1Click);
    connect(m_bySurname, &QRadioButton::clicked, this, &TForm3::RB2Click);
    connect(m_save, &QPushButton::clicked, this, &TForm3::BitBtn2Click);
    connect(m_cancel, &QPushButton::clicked, this, &TForm3::BitBtn1Click);
    // Same reason as the arrows: Enter must not trigger Save or Cancel.
    for (QPushButton* button : {m_save, m_cancel})
        button->setAutoDefault(false);
}

// ---- opening

bool TForm3::run(std::unique_ptr<ClientList> creation) {
    m_creation = std::move(creation);
    m_saved = false;
    // Amounts are cleared on each run, while the category, notice and marks keep their chosen rows
    // through fill.
    for (QLineEdit* amount : {m_weight, m_declaredValue, m_cashOnDelivery})
        amount->clear();
    // Opening shows the clients on offer and the chosen ones.
    exec();
    // The claim on the staging table ends with the window.
    m_creation.reset();
    m_offered->close();
    m_chosen->close();
    return m_saved;
}

void TForm3::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only non-spontaneous show events, such as exec showing the window, run FormActivate.
    // Spontaneous ones come from the window system, for example restoring a minimised window, and
    // do not reload the grids or reset the number.
    if (!event->spontaneous())
        FormActivate();
}

void TForm3::loadChoices() {
    fill(m_category, categories(m_storage));
    fill(m_notice, notices(m_storage));
    fill(m_marks, specialMarks(m_storage));
}

void TForm3::FormActivate() {
    guarded(m_messenger, this, [&] {
        const ListHeader& list = m_creation->header();
        // Dog equal to 1 selects the contract pricing tables below.
        const bool contract = list.Dog == 1;
        Tdog(m_session, list.Dog);
        const PricingTables tables = loadPricingTables(m_storage, list.Pr, list.N_po, contract);
        // Fragile is offered only when a tariff is loaded and its Glass is non-zero.
        m_fragile->setEnabled(tables.tariff && tables.tariff->Glass != 0);
        loadChoices();

        const EntryFlags flags = entryFlags(m_storage, m_session.CurTariff, list.Pr, list.N_po);
        m_category->setEnabled(flags.category);
        m_weight->setEnabled(flags.weight);
        // Paid by stamps: neither a declared value nor cash on delivery.
        const bool stamps = list.Oplata == codes::kPaidByStamps;
        m_declaredValue->setEnabled(!stamps && flags.declaredValue);
        m_cashOnDelivery->setEnabled(!stamps && flags.cashOnDelivery);
        // For a non-domestic list the cash-on-delivery box stays enabled even when the field
        // inside it is not.
        m_cashOnDeliveryGroup->setEnabled(list.N_po != codes::kDomestic || flags.cashOnDelivery);
        // Disables the marks unless the notice is the registered one.
        LEdit3CloseUp();

        showChosen();
        showNextNumber();
        m_number->setFocus();
        KlientQuery();
    });
}

void TForm3::LEdit3CloseUp() {
    // Special marks apply only to the registered notice. For any other notice the marks box is
    // disabled and reset to its first row, and parameters() then sends mark 0.
    const bool registered = keyOf(m_notice) == codes::kRegisteredNotice;
    m_marksGroup->setEnabled(registered);
    if (!registered && m_marks->count() > 0)
        m_marks->setCurrentIndex(0);
}

ClientOrder TForm3::order() const {
    return m_bySurname->isChecked() ? ClientOrder::BySurname : ClientOrder::ByAccount;
}

void TForm3::KlientQuery() {
    // The direction is the list's N_po; the account column appears when the session's ShowL_sh is
    // on.
    const GridQuery query =
        ::KlientQuery(m_creation->header().N_po, order(), m_session.ShowL_sh == codes::kOn);
    showAgainAt(m_offeredGrid, m_offered, &query, &m_storage);
}

void TForm3::showChosen() {
    const GridQuery query = chosenClientsQuery();
    showAgainAt(m_chosenGrid, m_chosen, &query, &m_storage);
}

void TForm3::showNextNumber() {
    m_number->setText(QString::number(m_creation->Nom_PO(m_session)));
}

void TForm3::RB1Click() {
    guarded(m_messenger, this, [&] { KlientQuery(); });
}

void TForm3::RB2Click() {
    guarded(m_messenger, this, [&] { KlientQuery(); });
}

// ---- moving clients

bool TForm3::checkParameters() {
    // Weight is required only while it is enabled; empty text, blanks included, is refused and
    // focus goes back to the field.
    if (m_weight->isEnabled() && m_weight->text().trimmed().isEmpty()) {
        m_messenger.information(this, list_messages::kWeightMissing);
        m_weight->setFocus();
        return false;
    }
    // While cash on delivery can be entered, the declared value text is recomputed from it and the
    // list's Npnoc flag, before parameters() reads the fields.
    if (m_cashOnDelivery->isEnabled())
        m_declaredValue->setText(declaredValueText(m_declaredValue->text(), m_cashOnDelivery->text(),
                                                   m_creation->header().Npnoc == codes::kOn));
    return true;
}

bool TForm3::readNumber(int& number) {
    const QString text = m_number->text().trimmed();
    // An empty number stops the move before anything is staged.
    if (text.isEmpty()) {
        m_messenger.information(this, list_messages::kItemNumberMissing);
        m_number->setFocus();
        return false;
    }
    number = SafeStrToInt(text);
    return true;
}

ClientItemParameters TForm3::parameters() const {
    ClientItemParameters p;
    p.category = keyOf(m_category);
    p.notice = keyOf(m_notice);
    p.weight = amountOf(m_weight, list_messages::kWeightCaption);
    p.declaredValue = amountOf(m_declaredValue, list_messages::kDeclaredValueCaption);
    p.cashOnDelivery = amountOf(m_cashOnDelivery, list_messages::kCashOnDeliveryCaption);
    // mark is 0 whenever the marks box is disabled, whatever row it shows.
    p.mark = m_marksGroup->isEnabled() ? keyOf(m_marks) : 0;
    p.fragile = m_fragile->isChecked();
    p.senderKind = m_session.senderKind;
    return p;
}

QList<int> TForm3::chosenRows(QTableView* view) const {
    QList<int> rows;
    for (const QModelIndex& index : view->selectionModel()->selectedRows())
        rows << index.row();
    // Without a selection the current row counts, or row 0 when there is none. Sorting puts the
    // topmost row first, and SB4Click places the cursor there.
    if (rows.isEmpty())
        rows << std::max(view->currentIndex().row(), 0);
    std::sort(rows.begin(), rows.end());
    return rows;
}

template <typename Step> auto TForm3::withProgress(const QString& label, Step step) {
    ProgressWindow progress(this, label);
    // The progress window lives for the whole step. Its advance is the StepProgress the step
    // reports to, and its answer can stop the step.
    return step([&progress](int done, int total) { return progress.advance(done, total); });
}

void TForm3::SB4Click() {
    guarded(m_messenger, this, [&] {
        if (!checkParameters())
            return;
        // Checked after the parameters, so a missing weight is reported first even when no clients
        // are offered.
        if (m_offered->rowCount() == 0) {
            m_messenger.information(this, list_messages::kNoClients);
            return;
        }
        int number = 0;
        if (!readNumber(number))
            return;
        const ClientItemParameters p = parameters();
        const QList<int> rows = chosenRows(m_offeredGrid);
        QList<qint64> clients;
        for (int row : rows)
            clients << m_offered->rowId(row);
        // The returned number is not kept: showNextNumber below reads the next one from the
        // staging table.
        m_creation->ZapSpis(clients, number, p);
        showChosen();
        // The cursor stays where the first moved client was: on the next client.
        m_offeredGrid->setCurrentIndex(m_offered->index(rows.first(), 1));
        // showAgainAt reads the row set just above, clamped to the new row count, so the reload
        // lands on the client that followed the moved ones.
        KlientQuery();
        showNextNumber();
    });
}

void TForm3::SB3Click() {
    guarded(m_messenger, this, [&] {
        // Unlike the single move, an empty offer returns without a message.
        if (!checkParameters() || m_offered->rowCount() == 0)
            return;
        int number = 0;
        if (!readNumber(number))
            return;
        const ClientItemParameters p = parameters();
        const std::optional<int> next =
            withProgress(list_messages::kMovingClients, [&](const StepProgress& progress) {
                return m_creation->moveAllDown(order(), number, p, progress);
            });
        // Both grids are reloaded whether the move finished or was stopped.
        KlientQuery();
        showChosen();
        if (!next) {
            m_messenger.information(this, list_messages::kMoveStopped);
            return;
        }
        // The number comes from moveAllDown's result rather than from the staging table.
        m_number->setText(QString::number(*next));
    });
}

void TForm3::SB2Click() {
    guarded(m_messenger, this, [&] {
        if (m_chosen->rowCount() == 0)
            return;
        QList<qint64> staged;
        for (int row : chosenRows(m_chosenGrid))
            staged << m_chosen->rowId(row);
        // The rows are staging rowids, taken from the grid's hidden identity column.
        m_creation->moveBack(staged);
        // The next number follows the largest one left, so that no number repeats.
        showNextNumber();
        showChosen();
        KlientQuery();
    });
}

void TForm3::SB1Click() {
    guarded(m_messenger, this, [&] {
        if (m_chosen->rowCount() == 0)
            return;
        m_creation->moveAllBack();
        // With the table emptied, Nom_PO gives 1 again.
        showNextNumber();
        showChosen();
        KlientQuery();
    });
}

// ---- ending

void TForm3::BitBtn2Click() {
    guarded(m_messenger, this, [&] {
        const bool saved = withProgress(list_messages::kSavingList, [&](const StepProgress& progress) {
            return m_creation->save(progress);
        });
        // A stop keeps the dialog open, with the staged items and the claim in place, so saving
        // can be tried again.
        if (!saved) {
            m_messenger.information(this, list_messages::kSaveStopped);
            return;
        }
        // m_saved is what run returns.
        m_saved = true;
        QDialog::done(Accepted);
    });
}

void TForm3::BitBtn1Click() {
    guarded(m_messenger, this, [&] {
        // m_saved stays false here, so run returns false after a cancel.
        m_creation->cancel();
        QDialog::done(Rejected);
    });
}
