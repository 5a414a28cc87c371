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

namespace {

QSettings memory() {
    return QSettings(WindowMemory::settingsFile(), QSettings::IniFormat);
}

// A grid shows different tables in turn: its columns are remembered per set of captions.
QString columnsKey(const QHeaderView* header, const QString& gridName) {
    QStringList captions;
    if (const QAbstractItemModel* model = header->model())
        for (int c = 0; c < model->columnCount(); ++c)
            captions << model->headerData(c, Qt::Horizontal).toString();
    const QByteArray hash = QCryptographicHash::hash(captions.join('\x1f').toUtf8(), QCryptographicHash::Md5);
    return "columns/" + gridName + '-' + QString::fromLatin1(hash.toHex().left(12));
}

bool remembered(const QWidget* w) {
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

QString WindowMemory::userSettingsFile() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).filePath("windows.ini");
}

// Widths by column and the order the columns are shown in; the sort stays the model's own.
void WindowMemory::saveColumns(QHeaderView* header, const QString& gridName, QSettings& settings) {
    if (settingsFile().isEmpty() || !header->model() || header->count() == 0)
        return;
    QVariantList widths, order;
    for (int c = 0; c < header->count(); ++c) {
        widths << header->sectionSize(c);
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
    if (widths.size() != header->count() || order.size() != header->count())
        return;
    for (int c = 0; c < header->count(); ++c)
        if (!header->isSectionHidden(c) && widths[c].toInt() > 0)
            header->resizeSection(c, widths[c].toInt());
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
    const QByteArray geometry = settings.value("geometry/" + name).toByteArray();
    // Qt moves a window that would lie off a smaller screen back onto it.
    if (!geometry.isEmpty())
        window->restoreGeometry(geometry);
    if (auto* dialog = qobject_cast<QFileDialog*>(window)) {
        const QString folder = settings.value("folders/" + name).toString();
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            dialog->setDirectory(folder);
    }
}

void WindowMemory::save(QWidget* window) {
    QSettings settings = memory();
    const QString name = window->objectName();
    settings.setValue("geometry/" + name, window->saveGeometry());
    if (auto* dialog = qobject_cast<QFileDialog*>(window)) {
        if (dialog->result() == QDialog::Accepted)
            settings.setValue("folders/" + name, dialog->directory().absolutePath());
    }
    saveGridColumns(window, settings);
}
