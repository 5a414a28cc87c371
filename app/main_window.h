#pragma once

#include "app/main_window_rules.h"
#include "core/session.h"
#include "users/users.h"
#include "widgets/idle_handler.h"

#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>

class GridModel;
class GridSearchBox;
class ListViewCommands;
struct ListViewChange;
struct ListViewState;
class KeyboardLayouts;
class Messenger;
class QAction;
class QLabel;
class QMenu;
class QTableView;
class QTimer;
class QToolBar;
class ReferenceCommands;
class Storage;
class TForm12;
class TForm19;
class TariffsView;

// Where the main window finds its data and how long its start-up picture stays.
struct StartupOptions {
    QString dataPath;     // the data folder; empty: "Data" beside the executable
    QString settingsPath; // the settings file; empty: beside the executable
    int splashMs = 3000;
};

// The main window: menus, the grids of the views, the status bar and the idle
// refresh that keeps the popup menus in step with what the grids show.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    TForm1(Storage& storage, Messenger& messenger, KeyboardLayouts& keyboard, const StartupOptions& options,
           QWidget* parent = nullptr);
    ~TForm1() override;

    Session& session() { return m_session; }
    // Fits the window to the screen it is on.
    void DispSize();
    void applySize(const WindowSize& size);

    // The current row of the lists grid, as commands and the idle refresh read it.
    struct CurrentList {
        qint64 rowId = -1;
        int list = 0;
        int pr = 0;
        int direction = 0;
        int dog = 0;
    };
    const CurrentList& currentList() const { return m_currentList; }

signals:
    // The user confirmed ending the program.
    void endProgram();

public slots:
    void N3Click();              // lists view
    void N6Click();              // users
    void N13Click();             // add in the single grid
    void N14Click();             // edit in the single grid
    void N15Click();             // delete in the single grid
    void N10Click();             // post offices
    void N11Click();             // clients
    void N12Click();             // banks
    void N18Click();             // organisation
    void N16Click();             // leave the single-grid view
    void N21Click();             // leave the lists view
    void N9Click();              // add a list or an item
    void N19Click();             // edit the current list header or item
    void N20Click();             // delete the current list's items, the empty list, or the current item
    void N26Click();             // recalculate the current list
    void N27Click();             // print the current list's dispatch list
    void N17Click();             // print envelopes for the current list's items
    void N22Click();             // export the current list as a registry
    void N8Click();              // archive all lists and empty the lists and items tables
    void N7Click();              // tariffs view
    void showIdentifierRanges(); // the post's ranges of item identifiers (administrator)
    void N29Click();             // load a tariff archive
    void N23Click();             // contract tariff of the selected kind
    void N5Click();              // end the program
    void importLegacy();         // replace the tables by those of an older installation
    void IdleProc();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void buildWidgets();
    void buildMenus();
    void buildToolBar();
    void updateToolBar();
    void startUp(const StartupOptions& options);
    QAction* addAction(QMenu* menu, const char* name, const QString& caption, bool visible);

    void DBGridVisible(SingleGridContent content, const QString& hint);
    void DBGrid1Visible();
    void GDVisible();
    void DBGrid1Close();
    void showCurrentListItems();
    ListViewState listViewState() const;
    // Says in the status bar what a command did.
    void showFeedback(const QString& text);
    void showListChange(const ListViewChange& change);
    ListViewChange withItemsGridHidden(const ListViewState& state, bool hide,
                                       const std::function<ListViewChange()>& command);
    void commandNotAvailable();

    GridModel* modelFor(SingleGridContent content);
    QTableView* gridInUse() const;
    qint64 currentSingleGridRow() const;
    void refreshSingleGrid();
    TForm12& userCard();
    ReferenceCommands& reference();
    std::optional<Account> currentAccount();
    GridFocus gridFocus() const;
    void showClock();

    Storage& m_storage;
    Messenger& m_messenger;
    KeyboardLayouts& m_keyboard;
    Session m_session;

    QTableView* m_grids[7] = {}; // DBGrid1 .. DBGrid6 at 1 .. 6
    QLabel* m_labels[4] = {};    // Label1 .. Label3 at 1 .. 3
    QLabel* m_statusPanels[3] = {};
    GridSearchBox* m_searchBox = nullptr;
    QToolBar* m_toolBar = nullptr;
    QMetaObject::Connection m_focusFollower; // ended before the window's parts go
    QMenu* m_popup1 = nullptr;
    QMenu* m_popup2 = nullptr;
    QMenu* m_adminMenu = nullptr;
    QAction* m_clientsAction = nullptr;
    QTimer* m_idleTimer = nullptr;
    IdleHandler m_idleHandler{[this] { IdleProc(); }, [this] { showClock(); }};
    // The popup entries the idle refresh keeps in step, with the flag that decides each.
    std::vector<std::pair<bool PopupEntries::*, QAction*>> m_popupActions;

    SingleGridContent m_grid1Shows = SingleGridContent::None;
    QMap<SingleGridContent, GridModel*> m_singleModels;
    GridModel* m_lists = nullptr;
    GridModel* m_items = nullptr;
    CurrentList m_currentList;
    ListViewCommands* m_listCommands = nullptr;
    std::unique_ptr<Users> m_users;
    QString m_adminPasswordHash;
    TForm12* m_userCard = nullptr;
    std::unique_ptr<ReferenceCommands> m_reference; // the client and organisation commands
    TariffsView* m_tariffs = nullptr;
    TForm19* m_contractTariff = nullptr;
};
