// The main window's toolbar and keys: the daily commands one click or one key
// away. They trigger the same menu entries as the popup menus, so each command
// is offered exactly when its popup entry is, and asks the same questions.
#include "app/main_window.h"
#include "widgets/handler_guard.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QStyle>
#include <QTableView>
#include <QToolBar>

namespace {

struct Tool {
    const char* name; // objectName of the toolbar button's action
    const char* caption;
    const char* theme; // the desktop theme's icon
    QStyle::StandardPixmap fallback;
    const char* command; // the menu entry it triggers
    int grid;            // the grid it works on, 0: the one in use
};

// Keys of the popup entries; the menus show them beside the captions.
struct Key {
    const char* command;
    QList<QKeySequence> keys;
};

} // namespace

void TForm1::buildToolBar() {
    const Key keys[] = {
        {"N13", {Qt::Key_Insert}},
        {"N9", {Qt::Key_Insert}},
        {"N14", {Qt::Key_F2, Qt::Key_Return, Qt::Key_Enter}},
        {"N19", {Qt::Key_F2, Qt::Key_Return, Qt::Key_Enter}},
        {"N15", {Qt::Key_Delete}},
        {"N20", {Qt::Key_Delete}},
        {"N26", {Qt::Key_F9}},
        {"N27", {QKeySequence::Print}},
    };
    for (const Key& key : keys) {
        QAction* action = findChild<QAction*>(key.command);
        action->setShortcuts(key.keys);
        // The keys act on the grids only, so typing in a search box or a field never triggers them.
        action->setShortcutContext(Qt::WidgetShortcut);
        for (int k = 1; k <= 6; ++k)
            m_grids[k]->addAction(action);
    }
    // The popup entries follow the grid in use at once, so that a key pressed
    // right after moving to a grid finds its command.
    m_focusFollower = connect(qApp, &QApplication::focusChanged, this, [this] {
        if (m_idleTimer)
            guarded(m_messenger, this, [this] { IdleProc(); });
    });
    // A double click edits, as Enter does.
    for (int k = 1; k <= 3; ++k)
        connect(m_grids[k], &QTableView::doubleClicked, this, [this, k] {
            IdleProc();
            QAction* edit = findChild<QAction*>(k == 1 ? "N14" : "N19");
            if (edit->isVisible())
                edit->trigger();
        });

    const Tool tools[] = {
        {"ToolNewList", "Новый список", "document-new", QStyle::SP_FileIcon, "N9", 2},
        {"ToolNewItem", "Новое отправление", "list-add", QStyle::SP_FileDialogNewFolder, "N9", 3},
        {"ToolEdit", "Редактировать", "document-edit", QStyle::SP_FileDialogDetailedView, "N19", 0},
        {"ToolDelete", "Удалить", "edit-delete", QStyle::SP_TrashIcon, "N20", 0},
        {"ToolRecalc", "Расчет списка", "view-refresh", QStyle::SP_BrowserReload, "N26", 0},
        {"ToolPrint", "Печать списка", "document-print", QStyle::SP_DialogSaveButton, "N27", 0},
        {"ToolEnvelopes", "Печать конвертов", "mail-message-new", QStyle::SP_FileDialogContentsView, "N17",
         0},
        {"ToolExport", "Выгрузить", "document-send", QStyle::SP_ArrowUp, "N22", 0},
        {"ToolArchive", "Архивация", "folder", QStyle::SP_DirIcon, "N8", 0},
    };
    QToolBar* bar = addToolBar("Команды");
    bar->setObjectName("ToolBar1");
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const Tool& tool : tools) {
        QAction* command = findChild<QAction*>(tool.command);
        QAction* button =
            bar->addAction(QIcon::fromTheme(tool.theme, style()->standardIcon(tool.fallback)), tool.caption);
        button->setObjectName(tool.name);
        const QString shortcut = command->shortcut().toString(QKeySequence::NativeText);
        button->setToolTip(shortcut.isEmpty() ? QString(tool.caption)
                                              : QString("%1 (%2)").arg(tool.caption, shortcut));
        const int grid = tool.grid;
        connect(button, &QAction::triggered, this, [this, command, grid] {
            // The lists view's commands act on the grid in use; a button for one
            // grid moves there first, as a click into it would.
            if (grid && m_grids[grid]->isVisible())
                m_grids[grid]->setFocus();
            IdleProc();
            if (command->isVisible())
                command->trigger();
        });
    }
    m_toolBar = bar;
}

// The buttons are offered while the lists view shows.
void TForm1::updateToolBar() {
    if (!m_toolBar)
        return;
    const bool listsView = m_grids[2]->isVisible();
    for (QAction* button : m_toolBar->actions())
        button->setEnabled(listsView);
}
