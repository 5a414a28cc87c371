#pragma once

#include <QObject>
#include <QString>

class QFileDialog;
class QHeaderView;
class QSettings;
class QWidget;

// Remembers, per login (QSettings of the system user, a group per login), where
// each window and dialog was and how big, the column widths and order of each
// grid, and the last folder of each file dialog, and gives them back when they
// open again; a window is put back inside the screen it opens on. Installed once
// on the application, it watches every named top-level window as it shows and hides.
class WindowMemory : public QObject {
    Q_OBJECT
public:
    explicit WindowMemory(QObject* parent = nullptr);
    // The settings file; nothing is remembered until one is set. The program sets
    // userSettingsFile(), tests a file of their own.
    static QString settingsFile();
    static void setSettingsFile(const QString& path);
    static QString userSettingsFile();
    // Whose layout is remembered from now on: the login name, or empty before login.
    static void setUser(const QString& login);

    // Keeps the widths and order of a grid's columns, and puts them back for the same columns.
    static void saveColumns(QHeaderView* header, const QString& gridName);
    static void saveColumns(QHeaderView* header, const QString& gridName, QSettings& settings);
    static void restoreColumns(QHeaderView* header, const QString& gridName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void restore(QWidget* window);
    void save(QWidget* window);
};
