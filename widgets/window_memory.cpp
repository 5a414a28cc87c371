/*
 * Window geometry, file-dialog folders and grid column widths and order are kept in one INI file,
 * under a per-login group once a login is set. WindowMemory, as an event filter, restores a named
 * top-level window when it is shown and saves it when it is hidden; it also saves the visible ones
 * when the application is about to quit. Saving a window also saves the columns of every named
 * grid inside it. Each call opens its own QSettings on the file, and the filter, quit handler and
 * column calls do nothing while the settings path is empty.
 */
#include "widgets/window_memory.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QWidget>
#include <algorithm>

namespace {

QSettings memory() {
    return QSettings(WindowMemory::settingsFile(), QSettings::IniFormat);
}

QString& currentUser() {
    // The login set by setUser, shared by every key built afterwards; while it is empty, keys stay
    // at the top level.
    static QString login;
    return login;
}

// Where a setting of the current login lives. Logins are encoded so that any
// character of a name stays inside its own group.
QString userKey(const QString& key) {
    if (currentUser().isEmpty())
        return key;
    // Percent-encoding leaves only letters, digits and -._~, so a slash or a non-Latin letter in a
    // login cannot open a new group: "a/b" becomes "a%2Fb".
    return "users/" + QString::fromLatin1(currentUser().toUtf8().toPercentEncoding()) + '/' + key;
}

// A grid shows different tables in turn: its columns are remembered per set of captions.
QString columnsKey(const QHeaderView* header, const QString& gridName) {
    QStringList captions;
    if (const QAbstractItemModel* model = header->model())
        for (int c = 0; c < model->columnCount(); ++c)
            captions << model->headerData(c, Qt::Horizontal).toString();
    // The unit separator keeps captions ["a b", "c"] and ["a", "b c"] apart; 12 hex digits of the
    // MD5 keep the key short.
    const QByteArray hash = QCryptographicHash::hash(captions.join('\x1f').toUtf8(), QCryptographicHash::Md5);
    return userKey("columns/" + gridName + '-' + QString::fromLatin1(hash.toHex().left(12)));
}

bool remembered(const QWidget* w) {
    // Only named top-level windows are kept, and names with Qt's internal qt_ prefix are skipped.
    return w->isWindow() && !w->objectName().isEmpty() && !w->objectName().startsWith("qt_");
}

QString& settingsFilePath() {
    static QString path;
    return path;
}

void saveGridColumns(QWidget* window, QSettings& settings) {
    for (QTableView* grid : window->findChildren<QTableView*>())
        if (!grid->objectName().isEmpty())
            WindowMemory::saveColumns(grid->horizontalHeader(), grid->objectName(), settings);
}

// A window left on a larger screen, or where a second screen was, comes back
// whole on the screen it now opens on: shrunk to its free area and moved into it.
void keepInsideScreen(QWidget* window) {
    QScreen* screen = QGuiApplication::screenAt(window->geometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    // The frame's extra size on each side, so that the whole frame, not only the client area, fits
    // inside the available area.
    const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(),
                           frame.right() - inner.right(), frame.bottom() - inner.bottom());
    const QRect room = screen->availableGeometry().marginsRemoved(margins);
    // E.g. a 1600x1000 window on a 1280x800 room becomes 1280x800; then each edge is clamped
    // between the room's start and the last position where the window still ends inside it.
    QRect placed(inner.topLeft(), inner.size().boundedTo(room.size()));
    placed.moveLeft(std::clamp(placed.left(), room.left(), room.right() - placed.width() + 1));
    placed.moveTop(std::clamp(placed.top(), room.top(), room.bottom() - placed.height() + 1));
    if (placed != inner)
        window->setGeometry(placed);
}

} // namespace

WindowMemory::WindowMemory(QObject* parent) : QObject(parent) {
    // The program may end with its windows still shown: they are kept then too.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (settingsFile().isEmpty())
            return;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && remembered(window))
                save(window);
    });
}

QString WindowMemory::settingsFile() {
    return settingsFilePath();
}

void WindowMemory::setSettingsFile(const QString& path) {
    settingsFilePath() = path;
}

void WindowMemory::setUser(const QString& login) {
    currentUser() = login;
}

QString WindowMemory::userSettingsFile() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).filePath("windows.ini");
}

// Widths by column and the order the columns are shown in; the sort stays the model's own.
void WindowMemory::saveColumns(QHeaderView* header, const QString& gridName, QSettings& settings) {
    // A header without a model or columns has no captions to key the entry by.
    if (settingsFile().isEmpty() || !header->model() || header->count() == 0)
        return;
    QVariantList widths, order;
    for (int c = 0; c < header->count(); ++c) {
        widths << header->sectionSize(c);
        // Widths are stored by logical column and order by visual position: order[v] is the
        // logical column shown at v.
        order << header->logicalIndex(c);
    }
    settings.setValue(columnsKey(header, gridName), QVariantMap{{"widths", widths}, {"order", order}});
}

void WindowMemory::saveColumns(QHeaderView* header, const QString& gridName) {
    QSettings settings = memory();
    saveColumns(header, gridName, settings);
}

void WindowMemory::restoreColumns(QHeaderView* header, const QString& gridName) {
    if (settingsFile().isEmpty())
        return;
    const QVariantMap saved = memory().value(columnsKey(header, gridName)).toMap();
    const QVariantList widths = saved.value("widths").toList();
    const QVariantList order = saved.value("order").toList();
    // An entry whose counts do not match the header is ignored whole.
    if (widths.size() != header->count() || order.size() != header->count())
        return;
    for (int c = 0; c < header->count(); ++c)
        if (!header->isSectionHidden(c) && widths[c].toInt() > 0)
            header->resizeSection(c, widths[c].toInt());
    // Goes left to right: once positions 0 to v-1 hold their saved columns, moving the wanted one
    // into v leaves them in place, so one pass restores, e.g., order [2, 0, 1].
    for (int visual = 0; visual < order.size(); ++visual) {
        const int logical = order[visual].toInt();
        if (logical >= 0 && logical < header->count() && header->visualIndex(logical) != visual)
            header->moveSection(header->visualIndex(logical), visual);
    }
}

bool WindowMemory::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
        auto* window = qobject_cast<QWidget*>(watched);
        if (window && remembered(window) && !settingsFile().isEmpty()) {
            if (event->type() == QEvent::Show)
                restore(window);
            else
                save(window);
        }
    }
    return QObject::eventFilter(watched, event);
}

void WindowMemory::restore(QWidget* window) {
    QSettings settings = memory();
    const QString name = window->objectName();
    const QByteArray geometry = settings.value(userKey("geometry/" + name)).toByteArray();
    // Empty when the window was never saved under this login; its own size and place then stay.
    if (!geometry.isEmpty()) {
        window->restoreGeometry(geometry);
        keepInsideScreen(window);
    }
    if (auto* dialog = qobject_cast<QFileDialog*>(window)) {
        const QString folder = settings.value(userKey("folders/" + name)).toString();
        // A folder that no longer exists is skipped, leaving the dialog's own directory.
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            dialog->setDirectory(folder);
    }
}

void WindowMemory::save(QWidget* window) {
    QSettings settings = memory();
    const QString name = window->objectName();
    settings.setValue(userKey("geometry/" + name), window->saveGeometry());
    if (auto* dialog = qobject_cast<QFileDialog*>(window)) {
        // Only an accepted dialog's folder is kept, so cancelling a browse does not move the next
        // starting point.
        if (dialog->result() == QDialog::Accepted)
            settings.setValue(userKey("folders/" + name), dialog->directory().absolutePath());
    }
    saveGridColumns(window, settings);
}
