/*
 * Runs the main window: six grids, three labels, a menu bar and two popups, all over one Storage
 * and one session. Each menu command shows one content: reference tables, the organisation or the
 * users in grid 1; lists and their items in grids 2 and 3; or the tariffs view, which works on the
 * same grids. Commands run inside guarded with the messenger. A 200 ms timer runs the idle
 * handler, and IdleProc recomputes the clock, the visible popup entries and the tool bar from the
 * grid that has focus.
 */
#include "app/main_window.h"

#include "app/app_messages.h"
#include "app/grid_queries.h"
#include "app/keyboard.h"
#include "app/splash_window.h"
#include "core/codes.h"
#include "core/errors.h"
#include "core/settings.h"
#include "core/storage.h"
#include "documents/archive.h"
#include "documents/document_dialogs.h"
#include "documents/identifier_ranges_window.h"
#include "documents/legacy_import_dialog.h"
#include "documents/startup_recovery.h"
#include "lists/lists_view.h"
#include "reference/reference_view.h"
#include "tariffs/contract_tariff_window.h"
#include "tariffs/list_recalculation.h"
#include "tariffs/tariff_load_dialog.h"
#include "tariffs/tariffs_view.h"
#include "users/user_card.h"
#include "users/user_messages.h"
#include "widgets/grid_model.h"
#include "widgets/grids.h"
#include "widgets/handler_guard.h"
#include "widgets/hints.h"
#include "widgets/messenger.h"
#include "widgets/progress_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScreen>
#include <QSqlQuery>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The same question is asked by the Exit menu entry and when the window is closed.
const QString kEndQuestion = "Вы действительно хотите завершить работу ?";

// Hides the row identity and sizes the columns to their captions and first rows.
// How long the status bar says what a command did.
constexpr int kFeedbackMs = 15000;

// Column 0 holds the rowid that each grid query selects first, so it is hidden.
void fitGrid(QTableView* grid) {
    grid->setColumnHidden(0, true);
    fitGridColumns(grid);
    if (auto* model = qobject_cast<GridModel*>(grid->model())) {
        // Signals are blocked while the model's current sort is shown, so nothing connected to the
        // header reacts as if the user had clicked it.
        QSignalBlocker quiet(grid->horizontalHeader());
        grid->horizontalHeader()->setSortIndicator(model->sortColumn(), model->sortOrder());
    }
}

} // namespace

// The order matters: startUp ends in IdleProc, which uses the grids, models, actions and popup
// entries built by the calls before it.
TForm1::TForm1(Storage& storage, Messenger& messenger, KeyboardLayouts& keyboard,
               const StartupOptions& options, QWidget* parent)
    : QMainWindow(parent), m_storage(storage), m_messenger(messenger), m_keyboard(keyboard) {
    setObjectName("TForm1");
    setWindowTitle("Партионные отправления для системы слежения");
    resize(800, 600);
    buildWidgets();
    buildMenus();
    buildToolBar();
    startUp(options);
}

TForm1::~TForm1() {
    // m_focusFollower is disconnected before the child widgets and members are destroyed, so its
    // slot cannot run during teardown.
    disconnect(m_focusFollower);
}

void TForm1::buildWidgets() {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // The label and grid arrays are used from index 1, matching the object names Label1 to Label3
    // and DBGrid1 to DBGrid6.
    for (int k = 1; k <= 3; ++k) {
        m_labels[k] = new QLabel(central);
        m_labels[k]->setObjectName(QString("Label%1").arg(k));
        m_labels[k]->hide();
    }
    m_labels[1]->setText("СНГ");
    m_labels[2]->setText("ДЗ");
    m_labels[3]->setText("Уведомления");
    for (int k = 1; k <= 6; ++k) {
        auto* grid = new QTableView(central);
        grid->setObjectName(QString("DBGrid%1").arg(k));
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        // Each row is the font height plus 6 pixels, e.g. 22 pixels for a 16-pixel font.
        grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
        setUpGrid(grid);
        grid->hide();
        m_grids[k] = grid;
    }
    // Grids 1 and 2 get one stretch share each and grid 3 gets two. Grids 4 to 6 and the labels
    // take only their natural height.
    layout->addWidget(m_grids[1], 1);
    layout->addWidget(m_labels[1]);
    layout->addWidget(m_grids[4]);
    layout->addWidget(m_labels[2]);
    layout->addWidget(m_grids[5]);
    layout->addWidget(m_labels[3]);
    layout->addWidget(m_grids[6]);
    layout->addWidget(m_grids[2], 1);
    layout->addWidget(m_grids[3], 2);
    setCentralWidget(central);
    setHint(m_grids[3], "ПО|Почтовые отправления");
    // TariffsView works on these same grids and labels, which is why the other views close it
    // before they show their own content.
    m_tariffs = new TariffsView(m_storage, m_grids, m_labels, central, this);
    m_contractTariff = new TForm19(m_storage, m_messenger, this);

    m_lists = new GridModel(this);
    m_items = new GridModel(this);
    using enum SingleGridContent;
    for (SingleGridContent c : {PostOffices, Banks, Clients, Organisation, Users})
        m_singleModels.insert(c, new GridModel(this));

    // Panels 0 and 1 hold the date and time from showClock. Panel 2 holds status tips (see event)
    // and takes the remaining width.
    const int widths[3] = {70, 60, 50};
    for (int k = 0; k < 3; ++k) {
        m_statusPanels[k] = new QLabel(this);
        m_statusPanels[k]->setMinimumWidth(widths[k]);
        if (k < 2)
            m_statusPanels[k]->setAlignment(Qt::AlignCenter);
        statusBar()->addWidget(m_statusPanels[k], k == 2 ? 1 : 0);
    }
    statusBar()->setObjectName("StatusBar1");

    // Ctrl+F searches the grid in use.
    m_searchBox = new GridSearchBox(m_messenger, this);
    statusBar()->addPermanentWidget(m_searchBox);
    auto* search = new QAction("Поиск", this);
    search->setObjectName("SearchAction");
    search->setShortcut(QKeySequence::Find);
    // The target grid is chosen when Ctrl+F is pressed, so the search follows whichever grid is in
    // use at that moment.
    connect(search, &QAction::triggered, this, [this] { m_searchBox->startOn(gridInUse()); });
    // Qualified because the member addAction(menu, ...) hides the QWidget overloads.
    QWidget::addAction(search);
}

// A focused grid comes first. Otherwise the first visible grid among 3, 2 and 1 is used, so with
// the lists view open the items grid is searched. The result is null when none of these is
// visible.
QTableView* TForm1::gridInUse() const {
    for (int k = 1; k <= 6; ++k)
        if (m_grids[k]->hasFocus())
            return m_grids[k];
    for (int k : {3, 2, 1})
        if (m_grids[k]->isVisible())
            return m_grids[k];
    return nullptr;
}

// The object name set here is what findChild uses later to pair actions with popup entries.
QAction* TForm1::addAction(QMenu* menu, const char* name, const QString& caption, bool visible) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    action->setVisible(visible);
    return action;
}

void TForm1::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName("MMenu1");
    QMenu* program = bar->addMenu("Программа");
    program->menuAction()->setObjectName("N1");
    m_adminMenu = program->addMenu("Администрирование");
    m_adminMenu->menuAction()->setObjectName("N4");
    m_adminMenu->menuAction()->setVisible(false);
    connect(addAction(m_adminMenu, "N18", "Предприятие", true), &QAction::triggered, this, &TForm1::N18Click);
    connect(addAction(m_adminMenu, "N6", "Пользователи", true), &QAction::triggered, this, &TForm1::N6Click);
    connect(addAction(m_adminMenu, "N7", "Тарифы", true), &QAction::triggered, this, &TForm1::N7Click);
    connect(addAction(m_adminMenu, "importLegacyAction", "Перенос данных прежней программы", true),
            &QAction::triggered, this, &TForm1::importLegacy);
    connect(addAction(m_adminMenu, "identifierRangesAction", "Номера отправлений (ШПИ)", true),
            &QAction::triggered, this, &TForm1::showIdentifierRanges);
    connect(addAction(program, "N5", "Выход", true), &QAction::triggered, this, &TForm1::N5Click);

    QMenu* reference = bar->addMenu("НСИ");
    reference->menuAction()->setObjectName("N2");
    connect(addAction(reference, "N10", "Предприятия почтовой связи", true), &QAction::triggered, this,
            &TForm1::N10Click);
    // Starts hidden; IdleProc shows it whenever NoAdrControl is off.
    m_clientsAction = addAction(reference, "N11", "Клиенты", false);
    connect(m_clientsAction, &QAction::triggered, this, &TForm1::N11Click);
    connect(addAction(reference, "N12", "Банки", true), &QAction::triggered, this, &TForm1::N12Click);
    QAction* lists = bar->addAction("Списки");
    lists->setObjectName("N3");
    connect(lists, &QAction::triggered, this, &TForm1::N3Click);

    m_popup1 = new QMenu(this);
    m_popup1->setObjectName("PMenu1");
    // These entries start hidden. IdleProc sets their visibility again on each call, from
    // popupEntriesFor.
    const std::tuple<const char*, const char*, void (TForm1::*)()> popup1[] = {
        {"N13", "Добавить", &TForm1::N13Click},
        {"N29", "Загрузить", &TForm1::N29Click},
        {"N23", "Договорной тариф", &TForm1::N23Click},
        {"N14", "Редактировать", &TForm1::N14Click},
        {"N15", "Удалить", &TForm1::N15Click}};
    for (auto [name, caption, handler] : popup1)
        connect(addAction(m_popup1, name, caption, false), &QAction::triggered, this, handler);
    connect(addAction(m_popup1, "N16", "Выход", true), &QAction::triggered, this, &TForm1::N16Click);

    m_popup2 = new QMenu(this);
    m_popup2->setObjectName("PMenu2");
    m_listCommands = new ListViewCommands(m_storage, m_session, m_messenger, this);
    m_listCommands->setIdleHandler(&m_idleHandler);
    connect(addAction(m_popup2, "N9", "Добавить", false), &QAction::triggered, this, &TForm1::N9Click);
    connect(addAction(m_popup2, "N19", "Редактировать", false), &QAction::triggered, this, &TForm1::N19Click);
    const std::tuple<const char*, const char*, void (TForm1::*)()> popup2[] = {
        {"N26", "Расчет списка", &TForm1::N26Click},
        {"N27", "Печать списка", &TForm1::N27Click},
        {"N17", "Печать конвертов", &TForm1::N17Click},
        {"N22", "Выгрузить", &TForm1::N22Click},
        {"N8", "Архивация", &TForm1::N8Click}};
    for (auto [name, caption, handler] : popup2)
        connect(addAction(m_popup2, name, caption, false), &QAction::triggered, this, handler);
    connect(addAction(m_popup2, "N20", "Удалить", false), &QAction::triggered, this, &TForm1::N20Click);
    connect(addAction(m_popup2, "N21", "Выход", true), &QAction::triggered, this, &TForm1::N21Click);

    // Each popup action is paired with the PopupEntries flag that controls it, looked up by object
    // name. These names must match those given to addAction above, since findChild returns null
    // for any other.
    const std::pair<const char*, bool PopupEntries::*> entries[] = {
        {"N13", &PopupEntries::add1},       {"N29", &PopupEntries::load},
        {"N23", &PopupEntries::contract},   {"N14", &PopupEntries::edit1},
        {"N15", &PopupEntries::delete1},    {"N9", &PopupEntries::add2},
        {"N19", &PopupEntries::edit2},      {"N26", &PopupEntries::recalc},
        {"N27", &PopupEntries::printList},  {"N17", &PopupEntries::printEnvelopes},
        {"N22", &PopupEntries::exportList}, {"N8", &PopupEntries::archive},
        {"N20", &PopupEntries::delete2}};
    for (auto [name, entry] : entries)
        m_popupActions.push_back({entry, findChild<QAction*>(name)});

    auto popupOn = [this](QTableView* grid, QMenu* menu) {
        connect(grid, &QWidget::customContextMenuRequested, this, [this, grid, menu](const QPoint& pos) {
            // Focus moves to the clicked grid and IdleProc runs before the menu opens, so the
            // entries shown fit that grid and not the one focused before.
            grid->setFocus();
            IdleProc();
            menu->exec(grid->viewport()->mapToGlobal(pos));
        });
    };
    popupOn(m_grids[1], m_popup1);
    for (int k : {2, 3, 6})
        popupOn(m_grids[k], m_popup2);
}

void TForm1::startUp(const StartupOptions& options) {
    // The splash dialog runs modally; settings are read only after it closes.
    TForm10 splash(options.splashMs, this);
    splash.exec();
    // All start-up steps share one guarded block. If a step throws, the steps after it are skipped
    // and the constructor still goes on.
    guarded(m_messenger, this, [&] {
        Settings settings(options.settingsPath.isEmpty() ? Settings::defaultPath() : options.settingsPath);
        settings.ReadSettings();
        m_session.schemaLevel = settings.schemaLevel();
        m_users = std::make_unique<Users>(m_storage, settings.adminPasswordHash());
        m_adminPasswordHash = settings.adminPasswordHash();

        // Each 200 ms tick runs the idle handler inside its own guarded call, so an error in one
        // tick does not stop the timer.
        m_idleTimer = new QTimer(this);
        m_idleTimer->setInterval(200);
        connect(m_idleTimer, &QTimer::timeout, this,
                [this] { guarded(m_messenger, this, [this] { m_idleHandler.run(); }); });
        m_idleTimer->start();

        SwitchKeyboard(m_keyboard, "RUS");
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            m_session.screenWidth = screen->size().width();
            m_session.screenHeight = screen->size().height();
        }
        // Without an explicit data path, the Data folder beside the executable is used. A given
        // path is cleaned, so "/x/Data/" becomes "/x/Data".
        m_session.DataPath = options.dataPath.isEmpty() ? QCoreApplication::applicationDirPath() + "/Data"
                                                        : QDir::cleanPath(options.dataPath);
        // The upgrade chain runs here, on its own connection, before the aliases are
        // pointed at the folders for the session's work.
        recoverDataFolder(m_session.DataPath, &settings);
        // Read again because recoverDataFolder receives &settings and may record a new schema
        // level there.
        m_session.schemaLevel = settings.schemaLevel();
        // Each alias opens the subfolder named by schema::folderName, only after recovery has
        // finished with the folder.
        for (schema::Alias alias :
             {schema::Alias::Spo, schema::Alias::Dept, schema::Alias::Tarify, schema::Alias::Out})
            m_storage.DataBasaOpen(alias, m_session.DataPath + '/' + schema::folderName(alias));
        m_session.KlientEdit = false;
        loadOrganisationSettings(m_storage, m_session);
        m_session.senderKind = codes::kOrganisation;
    });
    // Run once now, so the clock, the popup entries and the tool bar are set before the first
    // timer tick.
    IdleProc();
}

// The leading :: reaches the free function of the same name, which picks a size for the screen
// measured in startUp.
void TForm1::DispSize() {
    applySize(::DispSize(m_session.screenWidth, m_session.screenHeight));
}

// The window is centred by subtracting its own centre from that of the available area. With
// 1920x1040 available and an 800x600 window, Qt's centres (959,519) and (399,299) give the
// top-left corner (560,220).
void TForm1::applySize(const WindowSize& size) {
    resize(size.width, size.height);
    // The main window starts in the middle of the screen.
    if (QScreen* shownOn = screen())
        move(shownOn->availableGeometry().center() - rect().center());
    if (!size.largeGridFonts)
        return;
    // Large fonts apply to grids 1 to 5 only. The headers get the same 10-point font in bold.
    for (int k = 1; k <= 5; ++k) {
        QFont font = m_grids[k]->font();
        font.setPointSize(10);
        m_grids[k]->setFont(font);
        font.setBold(true);
        m_grids[k]->horizontalHeader()->setFont(font);
    }
}

// None and Tariffs have no entry in the map, so value() returns null for them.
GridModel* TForm1::modelFor(SingleGridContent content) {
    return m_singleModels.value(content);
}

void TForm1::commandNotAvailable() {
    m_messenger.information(this, "Эта команда в этой версии программы пока недоступна.");
}

// ---- views

void TForm1::GDVisible() {
    // Acts only when grid 2 is shown, that is, when leaving the lists view. It hides grids 2 to 6
    // but closes none of their models.
    if (!m_grids[2]->isHidden())
        for (int k = 2; k <= 6; ++k)
            m_grids[k]->hide();
}

void TForm1::DBGridVisible(SingleGridContent content, const QString& hint) {
    if (m_tariffs->isShowing())
        N16Click();
    GDVisible();
    // The model grid 1 showed before is closed only when the content changes. The same content
    // keeps its model, and DBGrid1Visible shows it again.
    if (m_grid1Shows != content && m_grid1Shows != SingleGridContent::None)
        modelFor(m_grid1Shows)->close();
    m_grid1Shows = content;
    m_grids[1]->setModel(modelFor(content));
    setHint(m_grids[1], hint);
}

// Runs the grid query for the current content into its model. If the query throws, the grid is
// still fitted and shown with whatever the model holds.
void TForm1::DBGrid1Visible() {
    QTableView* grid = m_grids[1];
    GridModel* model = modelFor(m_grid1Shows);
    guarded(m_messenger, this, [&] {
        switch (m_grid1Shows) {
        case SingleGridContent::PostOffices:
            model->show(grids::postOffices(), m_storage);
            break;
        case SingleGridContent::Banks:
            model->show(grids::banks(), m_storage);
            break;
        case SingleGridContent::Clients:
            // The personal-account column appears only while ShowL_sh equals codes::kOn.
            model->show(grids::clients(m_session.ShowL_sh == codes::kOn), m_storage);
            break;
        case SingleGridContent::Organisation:
            model->show(grids::organisation(), m_storage);
            break;
        case SingleGridContent::Users:
            model->show(grids::users(), m_storage);
            break;
        default:
            break;
        }
    });
    fitGrid(grid);
    // The cursor goes to column 1 because column 0 is the hidden rowid.
    if (model->rowCount() > 0)
        grid->setCurrentIndex(model->index(0, 1));
    grid->show();
    grid->setFocus();
    m_grids[4]->hide();
    m_grids[5]->hide();
}

// Does nothing to grid 1 if it is already hidden. Otherwise it hides the grid, closes its model
// and detaches it, so the view keeps no closed model.
void TForm1::DBGrid1Close() {
    if (m_tariffs->isShowing())
        N16Click();
    GDVisible();
    if (m_grids[1]->isHidden())
        return;
    m_grids[1]->hide();
    if (GridModel* model = modelFor(m_grid1Shows))
        model->close();
    m_grids[1]->setModel(nullptr);
    m_grid1Shows = SingleGridContent::None;
}

void TForm1::N10Click() {
    DBGridVisible(SingleGridContent::PostOffices, "ОПС|Отделения почтовой связи");
    DBGrid1Visible();
}

void TForm1::N12Click() {
    DBGridVisible(SingleGridContent::Banks, "Банки|Банки Республики Беларусь");
    DBGrid1Visible();
}

void TForm1::N11Click() {
    DBGridVisible(SingleGridContent::Clients, "Клиенты|Клиенты предприятия");
    DBGrid1Visible();
}

// The content is set directly because DBGrid1Close has just closed the previous model and set
// None, so there is nothing for DBGridVisible to close.
void TForm1::N18Click() {
    DBGrid1Close();
    m_grid1Shows = SingleGridContent::Organisation;
    m_grids[1]->setModel(modelFor(m_grid1Shows));
    setHint(m_grids[1], "Предприятие|Наименование предприятие");
    DBGrid1Visible();
}

// Closing first means DBGridVisible finds None and closes no model a second time.
void TForm1::N6Click() {
    DBGrid1Close();
    DBGridVisible(SingleGridContent::Users, "Пользователи|Информация об пользователях");
    DBGrid1Visible();
}

// ---- commands of the single-grid popup

qint64 TForm1::currentSingleGridRow() const {
    // Returns -1 when grid 1 has no GridModel, e.g. after DBGrid1Close set its model to null.
    auto* model = qobject_cast<GridModel*>(m_grids[1]->model());
    return model ? model->rowId(m_grids[1]->currentIndex().row()) : -1;
}

// Created on first use and kept as a child of the window for later adds and edits.
TForm12& TForm1::userCard() {
    if (!m_userCard)
        m_userCard = new TForm12(*m_users, m_messenger, this);
    return *m_userCard;
}

// Looks for the account whose rowid matches the current row of grid 1 among those User_Open
// returns, and gives nullopt when none matches.
std::optional<Account> TForm1::currentAccount() {
    qint64 rowId = currentSingleGridRow();
    for (const Account& account : m_users->User_Open())
        if (account.rowId == rowId)
            return account;
    return std::nullopt;
}

// The cursor returns to the same row index, clamped to the new count. From row 7 with 5 rows left
// it lands on row 4, and with no current row (-1) on row 0.
void TForm1::refreshSingleGrid() {
    GridModel* model = modelFor(m_grid1Shows);
    int row = m_grids[1]->currentIndex().row();
    model->refresh();
    if (model->rowCount() > 0)
        m_grids[1]->setCurrentIndex(model->index(std::clamp(row, 0, model->rowCount() - 1), 1));
    m_grids[1]->show();
}

ReferenceCommands& TForm1::reference() {
    if (!m_reference)
        m_reference = std::make_unique<ReferenceCommands>(m_storage, m_session, m_messenger, this);
    return *m_reference;
}

// Reference contents go to ReferenceCommands, the users grid goes to the user card, and any other
// content is reported as unavailable. The grid is read again only when the command reports a
// change.
void TForm1::N13Click() {
    guarded(m_messenger, this, [&] {
        if (ReferenceCommands::handles(m_grid1Shows)) {
            if (reference().N13Click(m_grid1Shows, currentSingleGridRow()))
                refreshSingleGrid();
            return;
        }
        if (m_grid1Shows != SingleGridContent::Users)
            return commandNotAvailable();
        if (userCard().addUser())
            refreshSingleGrid();
    });
}

void TForm1::N14Click() {
    guarded(m_messenger, this, [&] {
        if (ReferenceCommands::handles(m_grid1Shows)) {
            if (reference().N14Click(m_grid1Shows, currentSingleGridRow()))
                refreshSingleGrid();
            return;
        }
        if (m_grid1Shows != SingleGridContent::Users)
            return commandNotAvailable();
        if (std::optional<Account> account = currentAccount(); account && userCard().editUser(*account))
            refreshSingleGrid();
    });
}

void TForm1::N15Click() {
    guarded(m_messenger, this, [&] {
        // The empty-grid check comes before the content is looked at, so deleting from any empty
        // grid only shows the message.
        if (currentSingleGridRow() < 0)
            return m_messenger.information(this, "У Вас НЕЧЕГО РЕДАКТИРОВАТЬ!!!");
        if (ReferenceCommands::handles(m_grid1Shows)) {
            if (reference().N15Click(m_grid1Shows, currentSingleGridRow()))
                refreshSingleGrid();
            return;
        }
        if (m_grid1Shows != SingleGridContent::Users)
            return commandNotAvailable();
        // A refused delete shows the last-administrator message, and the grid is read again either
        // way.
        if (std::optional<Account> account = currentAccount(); account && !m_users->deleteAccount(*account))
            m_messenger.information(this, user_messages::kLastAdministrator);
        refreshSingleGrid();
    });
}

void TForm1::N3Click() {
    if (m_tariffs->isShowing())
        N16Click();
    QTableView* listsGrid = m_grids[2];
    QTableView* itemsGrid = m_grids[3];
    listsGrid->setModel(m_lists);
    // If the lists query throws, the method returns before any grid is hidden or moved.
    if (!guarded(m_messenger, this, [&] { m_lists->show(grids::lists(), m_storage); }))
        return;
    // All six grids are hidden only when grid 1 was showing. Its model stays open, and grids 2 and
    // 3 are shown again below.
    if (!m_grids[1]->isHidden())
        for (int k = 1; k <= 6; ++k)
            m_grids[k]->hide();
    fitGrid(listsGrid);
    itemsGrid->setModel(m_items);
    // UniqueConnection keeps repeated opens of the lists view from connecting the handler more
    // than once.
    connect(listsGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TForm1::showCurrentListItems, Qt::UniqueConnection);
    if (m_lists->rowCount() > 0)
        listsGrid->setCurrentIndex(m_lists->index(0, 1));
    // Called directly so the items grid is filled even when there are no lists and no row change
    // is signalled.
    showCurrentListItems();
    fitGrid(itemsGrid);
    setHint(listsGrid, "Списки|Списки почтовых отправлений");
    setHint(itemsGrid, "ПО|Почтовые отправления");
    // The lists take the top third of the window, the items the rest.
    listsGrid->show();
    itemsGrid->show();
    listsGrid->setFocus();
}

void TForm1::showCurrentListItems() {
    int row = m_grids[2]->currentIndex().row();
    // m_currentList is cleared first, so a row without a list, or a failed query, leaves no
    // earlier list behind. With no list, the items grid is still given its query, with -1 as the
    // list number.
    m_currentList = {};
    qint64 rowId = m_lists->rowId(row);
    guarded(m_messenger, this, [&] {
        if (rowId >= 0) {
            QSqlQuery q =
                m_storage.exec("SELECT List, Pr, N_po, Dog FROM Dept.List WHERE rowid = ?", {rowId});
            if (q.next())
                m_currentList = {rowId, q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(),
                                 q.value(3).toInt()};
        }
        // Items with an empty list number belong to no list and never show.
        m_items->show(grids::items(rowId >= 0 ? m_currentList.list : -1), m_storage);
    });
}

// In the tariffs view this closes only that view. Otherwise it hides grids 1 to 5, closes each
// one's GridModel and detaches it, and leaves grid 6 as it is.
void TForm1::N16Click() {
    if (m_tariffs->isShowing()) {
        m_tariffs->TarifyClose();
        m_grid1Shows = SingleGridContent::None;
        return;
    }
    for (int k = 1; k <= 5; ++k) {
        if (m_grids[k]->isHidden())
            continue;
        m_grids[k]->hide();
        if (auto* model = qobject_cast<GridModel*>(m_grids[k]->model()))
            model->close();
        m_grids[k]->setModel(nullptr);
    }
    m_grid1Shows = SingleGridContent::None;
    for (int k = 1; k <= 3; ++k)
        m_labels[k]->hide();
}

// The lists view is closed only if one of its models is showing. The labels are hidden in either
// case.
void TForm1::N21Click() {
    if (m_lists->isShowing() || m_items->isShowing()) {
        m_grids[2]->hide();
        m_grids[3]->hide();
        m_lists->close();
        m_items->close();
        m_currentList = {};
    }
    for (int k = 1; k <= 3; ++k)
        m_labels[k]->hide();
}

// ---- list and item commands

ListViewState TForm1::listViewState() const {
    // Focus counts only when the focused grid really shows the lists or the items. The item row is
    // taken whenever items show, even if the lists grid has focus.
    GridFocus focus = gridFocus();
    ListViewState state;
    if (focus.grid == GridFocus::Grid2 && focus.grid2ShowsLists)
        state.focus = ListViewState::Lists;
    else if (focus.grid == GridFocus::Grid3 && focus.grid3ShowsItems)
        state.focus = ListViewState::Items;
    state.listRow = m_currentList.rowId;
    if (focus.grid3ShowsItems)
        state.itemRow = m_items->rowId(m_grids[3]->currentIndex().row());
    return state;
}

// The items grid is hidden while an item is entered or edited, and shown again when the entry window
// closes.
ListViewChange TForm1::withItemsGridHidden(const ListViewState& state, bool hide,
                                           const std::function<ListViewChange()>& command) {
    QTableView* itemsGrid = m_grids[3];
    // The grid is hidden only when asked, when the items had focus and when it is visible. The
    // scope guard shows it and gives focus back after command returns or throws.
    const bool hidden = hide && state.focus == ListViewState::Items && itemsGrid->isVisible();
    if (hidden)
        itemsGrid->hide();
    const auto shownAgain = qScopeGuard([&] {
        if (!hidden)
            return;
        itemsGrid->show();
        itemsGrid->setFocus();
    });
    return command();
}

void TForm1::N9Click() {
    const ListViewState state = listViewState();
    showListChange(withItemsGridHidden(state, true, [&] { return m_listCommands->N9Click(state); }));
}

void TForm1::N19Click() {
    const ListViewState state = listViewState();
    // Editing hides the items grid only when there is an item row to edit.
    showListChange(
        withItemsGridHidden(state, state.itemRow >= 0, [&] { return m_listCommands->N19Click(state); }));
}

void TForm1::N20Click() {
    showListChange(m_listCommands->N20Click(listViewState()));
}

// ---- list recalculation

// The items grid is not repainted during the walk; a long list shows its progress.
void TForm1::N26Click() {
    ProgressWindow progress(this, "Расчет списка", "recalculationProgress");
    // Repainting is turned back on outside guarded, so an error in the walk does not leave the
    // items grid frozen.
    m_grids[3]->setUpdatesEnabled(false);
    // Starts as unchanged for the current list. Only a finished recalculation with at least one
    // item marks it changed.
    ListViewChange change{false, m_currentList.rowId};
    guarded(m_messenger, this, [&] {
        // Each step passes the done and total counts to the progress window, whose answer is
        // handed back to recalculateList.
        const RecalculationResult result =
            recalculateList(m_storage, m_session, m_currentList.rowId,
                            [&progress](int done, int total) { return progress.advance(done, total); });
        if (result.stopped) {
            statusBar()->showMessage(app_messages::recalculationStopped(m_currentList.list), kFeedbackMs);
            return;
        }
        change.changed = result.items > 0;
        if (!result.message.isEmpty())
            m_messenger.information(this, result.message);
        if (change.changed)
            statusBar()->showMessage(
                app_messages::recalculated(m_currentList.list, result.items, result.amount), kFeedbackMs);
    });
    m_grids[3]->setUpdatesEnabled(true);
    showListChange(change);
    // After a change the cursor goes to the first item, overriding the row showListChange kept.
    if (change.changed && m_items->rowCount() > 0)
        m_grids[3]->setCurrentIndex(m_items->index(0, 1));
}

// ---- documents of the lists view

void TForm1::N27Click() {
    document_commands::printList(this, m_storage, m_messenger, m_currentList.rowId, m_currentList.list,
                                 std::bind_front(&TForm1::showFeedback, this));
}

// Bound with bind_front and handed to the document commands, which pass their texts here to be
// shown for 15 seconds.
void TForm1::showFeedback(const QString& text) {
    statusBar()->showMessage(text, kFeedbackMs);
}

void TForm1::N17Click() {
    document_commands::printEnvelopes(this, m_storage, m_messenger, m_session.DataPath, m_currentList.rowId,
                                      m_currentList.list, m_items->rowId(m_grids[3]->currentIndex().row()),
                                      std::bind_front(&TForm1::showFeedback, this));
}

void TForm1::showIdentifierRanges() {
    IdentifierRangesWindow window(m_storage, m_messenger, this);
    window.exec();
}

void TForm1::N22Click() {
    const QString written =
        document_commands::exportList(this, m_storage, m_messenger, m_session.DataPath, m_currentList.rowId,
                                      std::bind_front(&TForm1::showFeedback, this));
    // An empty path means nothing was written, so the status bar is left as it is.
    if (!written.isEmpty())
        statusBar()->showMessage(app_messages::exported(m_currentList.list, written), kFeedbackMs);
}

// The grids stay hidden while the question is open and the tables are emptied.
void TForm1::N8Click() {
    m_grids[2]->hide();
    m_grids[3]->hide();
    if (document_commands::archiveLists(this, m_storage, m_messenger, m_session.DataPath,
                                        std::bind_front(&TForm1::showFeedback, this))) {
        // The lists view is opened again so that it reads the tables after archiving.
        N3Click();
        // The message appears only when no lists remain and the archive file named for today's
        // date exists.
        const QString file = QDir(archive::archiveFolder(m_session.DataPath))
                                 .filePath(archive::archiveFileName(QDate::currentDate()));
        if (m_lists->rowCount() == 0 && QFileInfo::exists(file))
            statusBar()->showMessage(app_messages::archived(file), kFeedbackMs);
    }
    // Shown again whether or not archiving went ahead.
    m_grids[2]->show();
    m_grids[3]->show();
}

// Reads both grids again after a command changed them and makes the changed list
// current, or the list now at the same place; the item cursor keeps its place.
void TForm1::showListChange(const ListViewChange& change) {
    // Suppose the cursor is on list row 3 and the changed list is now at row 5; row 5 becomes
    // current. If the changed list is gone, row 3 stays, clamped to the new count.
    if (!change.changed)
        return;
    QTableView* listsGrid = m_grids[2];
    int listRow = listsGrid->currentIndex().row();
    int itemRow = m_grids[3]->currentIndex().row();
    // If reading the lists again throws, neither grid is touched any further.
    if (!guarded(m_messenger, this, [&] { m_lists->refresh(); }))
        return;
    if (change.listRow >= 0)
        if (const int row = m_lists->rowOf(change.listRow); row >= 0)
            listRow = row;
    if (m_lists->rowCount() > 0)
        listsGrid->setCurrentIndex(m_lists->index(std::clamp(listRow, 0, m_lists->rowCount() - 1), 1));
    showCurrentListItems();
    if (m_items->rowCount() > 0)
        m_grids[3]->setCurrentIndex(m_items->index(std::clamp(itemRow, 0, m_items->rowCount() - 1), 1));
}

// ---- idle refresh

GridFocus TForm1::gridFocus() const {
    // Uses the application's focus widget, so a dialog holding focus gives no grid. The list and
    // item row counts are taken whatever has focus.
    GridFocus focus;
    QWidget* focused = QApplication::focusWidget();
    if (focused == m_grids[1]) {
        focus.grid = GridFocus::Grid1;
        focus.grid1Shows = m_grid1Shows;
        if (auto* model = m_grids[1]->model())
            focus.grid1Rows = model->rowCount();
    } else if (focused == m_grids[2]) {
        focus.grid = GridFocus::Grid2;
    } else if (focused == m_grids[3]) {
        focus.grid = GridFocus::Grid3;
    }
    focus.grid2ShowsLists = m_grids[2]->model() == m_lists && m_lists->isShowing();
    focus.listRows = m_lists->rowCount();
    focus.grid3ShowsItems = m_grids[3]->model() == m_items && m_items->isShowing();
    focus.itemRows = m_items->rowCount();
    return focus;
}

void TForm1::showClock() {
    QDateTime now = QDateTime::currentDateTime();
    m_statusPanels[0]->setText(now.toString("dd.MM.yyyy"));
    m_statusPanels[1]->setText(now.toString("hh:mm:ss"));
}

void TForm1::IdleProc() {
    showClock();
    // Also called from each popup request, so the Clients entry follows NoAdrControl as soon as it
    // changes.
    m_clientsAction->setVisible(m_session.NoAdrControl == codes::kOff);
    // While the lists view is open, the session's CurPo and CurNapr follow the current list's kind
    // and direction.
    if (m_lists->isShowing()) {
        m_session.CurPo = m_currentList.pr;
        m_session.CurNapr = m_currentList.direction;
    }

    m_tariffs->idle();

    GridFocus focus = gridFocus();
    // The tariff tables follow the list's contract flag only while the items grid has focus; dog
    // equal to 1 picks the contract set.
    if (focus.grid == GridFocus::Grid3 && focus.grid3ShowsItems)
        m_session.CurTariff = TariffTables::forContract(m_currentList.dog == 1);

    PopupEntries current;
    // The present visibility of each entry is collected first, because popupEntriesFor decides
    // from the focus and this state together.
    for (auto [entry, action] : m_popupActions)
        current.*entry = action->isVisible();
    PopupEntries next = popupEntriesFor(focus, current);
    for (auto [entry, action] : m_popupActions)
        action->setVisible(next.*entry);
    updateToolBar();
}

// ---- tariffs

void TForm1::N7Click() {
    // The tariff choice is reset and the lists and single-grid views are closed before the tariffs
    // view takes the shared grids. The content becomes Tariffs only if TarifyGrid did not throw.
    m_session.CurTariff = TariffTables{};
    N21Click();
    DBGrid1Close();
    guarded(m_messenger, this, [&] {
        m_tariffs->TarifyGrid();
        m_grid1Shows = SingleGridContent::Tariffs;
    });
}

void TForm1::N29Click() {
    // The tariffs view is closed during loading, and N7Click reopens it afterwards whether or not
    // anything was loaded.
    m_tariffs->TarifyClose();
    if (tariff_load_dialog::loadTariffs(this, m_storage, m_messenger, m_session.DataPath))
        statusBar()->showMessage(app_messages::kTariffsLoaded, kFeedbackMs);
    N7Click();
}

// ---- moving an older installation in

void TForm1::importLegacy() {
    N21Click();
    DBGrid1Close();
    // Organisation settings are read again only after a completed import, so the session matches
    // the imported data.
    if (legacy_import_dialog::importLegacy(this, m_storage, m_messenger, m_session.DataPath,
                                           m_adminPasswordHash))
        guarded(m_messenger, this, [&] { loadOrganisationSettings(m_storage, m_session); });
}

void TForm1::N23Click() {
    guarded(m_messenger, this, [&] {
        // A kind of 0 means no tariff kind is current, and nothing opens.
        if (const int kind = m_tariffs->currentKind())
            m_contractTariff->editKind(kind);
    });
}

// ---- ending

void TForm1::N5Click() {
    // endProgram is emitted only after a yes.
    if (m_messenger.questionYesNo(this, kEndQuestion))
        emit endProgram();
}

// A no ignores the close event, so the window stays open.
void TForm1::closeEvent(QCloseEvent* event) {
    if (!m_messenger.questionYesNo(this, kEndQuestion)) {
        event->ignore();
        return;
    }
    event->accept();
    emit endProgram();
}

// Status tips from menus and actions go to the third panel instead of replacing the status bar
// message, and the event is consumed here.
bool TForm1::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        m_statusPanels[2]->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}
