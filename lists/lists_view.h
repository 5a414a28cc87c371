#pragma once

#include <QObject>
#include <QPointer>

class IdleHandler;
class Messenger;
class QWidget;
class Storage;
class TForm6;
class TForm7;
class TForm8;
struct ItemRecord;
struct ListHeader;
struct Session;

// Where the lists view stands when a command of its popup menu runs.
struct ListViewState {
    enum Focus { Other, Lists, Items } focus = Other; // the focused grid, when it shows its table
    qint64 listRow = -1;                              // the current list, -1 when there is none
    qint64 itemRow = -1;                              // I_nom of the current item, -1 when there is none
};

// What a command changed: the lists view reads its rows again and makes listRow
// current (-1: the list at the same place).
struct ListViewChange {
    bool changed = false;
    qint64 listRow = -1;
};

// The list and item commands of the lists view's popup menu: add, edit and delete,
// for the list or the item, by the grid that has the focus.
class ListViewCommands : public QObject {
    Q_OBJECT
public:
    ListViewCommands(Storage& storage, Session& session, Messenger& messenger, QWidget* window);

    ListViewChange N9Click(const ListViewState& state);  // "Добавить"
    ListViewChange N19Click(const ListViewState& state); // "Редактировать"
    ListViewChange N20Click(const ListViewState& state); // "Удалить"
    // The application's idle handler, which the typed-address entry window takes over while it is up.
    void setIdleHandler(IdleHandler* idle) { m_idle = idle; }

private:
    ListViewChange addList(qint64 currentRow);
    ListViewChange editList(qint64 row);
    ListViewChange deleteList(qint64 row);
    ListViewChange addItem(qint64 listRow);
    ListViewChange editItem(qint64 listRow, qint64 itemRow);
    // Shows the header dialog and reports the list it stored, if any.
    ListViewChange F6OK();
    // Opens the item entry window on a prepared item of the list: with an addressee
    // from the client base, or with a typed address when the organisation switched
    // the addressee control off. True when an item was stored, with "Ok" or with
    // "Следующее" (the window stores the items itself).
    bool openItemEntryWindow(ItemRecord& record, const ListHeader& list, const QString& caption);
    TForm6* dialog();

    Storage& m_storage;
    Session& m_session;
    Messenger& m_messenger;
    QWidget* m_window;
    QPointer<TForm6> m_dialog;
    QPointer<TForm7> m_itemEntry;
    QPointer<TForm8> m_typedItemEntry;
    IdleHandler* m_idle = nullptr;
};
