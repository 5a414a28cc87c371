/*
 * Runs the Add, Edit and Delete commands of the lists view's popup menu against either the lists
 * grid or the items grid, whichever the passed state marks as focused. Each public command does
 * its work inside guarded with the messenger and the window. It returns a ListViewChange that
 * tells the view whether to reread its rows and which list to make current. The header dialog and
 * the two item entry windows are created on first use, parented to the window and reused
 * afterwards. Because they are held in QPointer, one that has been destroyed is created again on
 * the next use.
 */
#include "lists/lists_view.h"

#include "core/codes.h"
#include "core/errors.h"
#include "core/session.h"
#include "core/storage.h"
#include "lists/item_entry_window.h"
#include "lists/item_record.h"
#include "lists/list_commands.h"
#include "lists/list_header_dialog.h"
#include "lists/list_messages.h"
#include "lists/typed_item_window.h"
#include "widgets/handler_guard.h"
#include "widgets/messenger.h"

namespace {} // namespace

// The window becomes the QObject parent, so these commands are destroyed together with it.
ListViewCommands::ListViewCommands(Storage& storage, Session& session, Messenger& messenger, QWidget* window)
    : QObject(window), m_storage(storage), m_session(session), m_messenger(messenger), m_window(window) {}

TForm6* ListViewCommands::dialog() {
    if (!m_dialog)
        m_dialog = new TForm6(m_storage, m_session, m_messenger, m_window);
    return m_dialog;
}

// ListMode is set before the guard, so it changes even when the focus is Other and nothing else
// runs. Adding a list works without a current list. Adding an item needs one.
ListViewChange ListViewCommands::N9Click(const ListViewState& state) {
    m_session.ListMode = codes::kAdding;
    ListViewChange change;
    guarded(m_messenger, m_window, [&] {
        if (state.focus == ListViewState::Lists)
            change = addList(state.listRow);
        else if (state.focus == ListViewState::Items && state.listRow >= 0)
            change = addItem(state.listRow);
    });
    return change;
}

// Rows of -1 are still passed down, so editList and editItem can report that there is nothing to
// edit.
ListViewChange ListViewCommands::N19Click(const ListViewState& state) {
    m_session.ListMode = codes::kEditing;
    ListViewChange change;
    guarded(m_messenger, m_window, [&] {
        if (state.focus == ListViewState::Lists)
            change = editList(state.listRow);
        else if (state.focus == ListViewState::Items)
            change = editItem(state.listRow, state.itemRow);
    });
    return change;
}

// Unlike add and edit, delete leaves ListMode untouched.
ListViewChange ListViewCommands::N20Click(const ListViewState& state) {
    ListViewChange change;
    guarded(m_messenger, m_window, [&] {
        if (state.focus == ListViewState::Lists && state.listRow >= 0) {
            change = deleteList(state.listRow);
        } else if (state.focus == ListViewState::Items && state.itemRow >= 0) {
            // A single item goes without a question.
            ::deleteItem(m_storage, state.itemRow);
            // The list itself is unchanged, so the view rereads its rows and keeps the same list
            // current.
            change = {true, state.listRow};
        }
    });
    return change;
}

// ---- lists

ListViewChange ListViewCommands::addList(qint64 currentRow) {
    // Nom_spis runs first, and m_session.NextNom is read after it as the new list's number.
    Nom_spis(m_storage, m_session);
    // A new list proposes the payment mode of the list under the cursor.
    int oplata = currentRow >= 0 ? readListHeader(m_storage, currentRow).Oplata : 0;
    dialog()->prepareNewList(m_session.NextNom, oplata);
    return F6OK();
}

ListViewChange ListViewCommands::editList(qint64 row) {
    if (row < 0) {
        m_messenger.information(m_window, list_messages::kNothingToEdit);
        return {};
    }
    ListHeader header = readListHeader(m_storage, row);
    // The session keeps the list number as it was before editing.
    m_session.OldList = header.List;
    // A list that already has items gets its kind and direction locked in the dialog.
    dialog()->prepareEdit(row, header, itemCount(m_storage, header.List) > 0);
    return F6OK();
}

// The dialog runs modally. For example, if it stored the list at row 42, the view rereads and
// makes row 42 current. If it stored nothing, storedList gives -1 and the result is "no change".
ListViewChange ListViewCommands::F6OK() {
    TForm6* form = dialog();
    form->exec();
    qint64 stored = form->storedList();
    return {stored >= 0, stored};
}

// Deleting takes two steps for a list with items. The first confirmed delete empties it and keeps
// it current, and a later delete on the now empty list removes it.
ListViewChange ListViewCommands::deleteList(qint64 row) {
    const int list = readListHeader(m_storage, row).List;
    // A list with items loses its items first; a second delete removes the empty list.
    if (itemCount(m_storage, list) > 0) {
        if (!m_messenger.warningOkNo(m_window, list_messages::kDeleteItemsQuestion))
            return {};
        deleteListItems(m_storage, list);
        return {true, row};
    }
    if (!m_messenger.warningOkNo(m_window, list_messages::kDeleteListQuestion))
        return {};
    ::deleteList(m_storage, row);
    // The row no longer exists, so -1 asks the view for the list at the same place.
    return {true, -1};
}

// ---- items

ListViewChange ListViewCommands::addItem(qint64 listRow) {
    ListHeader list = readListHeader(m_storage, listRow);
    ItemRecord record = newItemRecord(m_storage, m_session, list);
    // The list's contract flag is passed to Tdog before the entry window opens on the item.
    Tdog(m_session, list.Dog);
    if (!openItemEntryWindow(record, list, list_messages::kNewItemCaption))
        return {};
    return {true, listRow};
}

ListViewChange ListViewCommands::editItem(qint64 listRow, qint64 itemRow) {
    if (itemRow < 0) {
        m_messenger.information(m_window, list_messages::kNothingToEdit);
        return {};
    }
    ItemRecord record = loadItemRecord(m_storage, itemRow);
    const ListHeader list = readListHeader(m_storage, listRow);
    Tdog(m_session, list.Dog);
    if (!openItemEntryWindow(record, list, list_messages::kEditItemCaption))
        return {};
    return {true, listRow};
}

// When NoAdrControl is anything other than codes::kOff, the typed-address window TForm8 is used.
// Otherwise the client-base window TForm7 is used.
bool ListViewCommands::openItemEntryWindow(ItemRecord& record, const ListHeader& list,
                                           const QString& caption) {
    // With the addressee control switched off the address is typed.
    if (m_session.NoAdrControl != codes::kOff) {
        if (!m_typedItemEntry) {
            // The idle handler is handed over only when the window is created, using whatever
            // m_idle holds at that moment.
            m_typedItemEntry = new TForm8(m_storage, m_session, m_messenger, m_window);
            m_typedItemEntry->setIdleHandler(m_idle);
        }
        m_typedItemEntry->prepare(record, list, caption);
        // When CountryV reports false, the window is never shown and the command reports no
        // change.
        if (!m_typedItemEntry->CountryV())
            return false;
        m_typedItemEntry->exec();
        return m_typedItemEntry->storedAny();
    }
    if (!m_itemEntry)
        m_itemEntry = new TForm7(m_storage, m_session, m_messenger, m_window);
    m_itemEntry->prepare(record, list, caption);
    m_itemEntry->exec();
    return m_itemEntry->storedAny();
}
