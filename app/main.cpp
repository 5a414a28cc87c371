/*
 * Starts the application. It sets up the guarded application object, translations and window
 * memory, then finds the data folder and prepares and opens its user database. Finally it shows
 * the login window, whose finishing quits the event loop.
 */
#include "app/data_location.h"
#include "app/translations.h"
#include "app/x11_keyboard.h"
#include "core/storage.h"
#include "users/login_window.h"
#include "widgets/handler_guard.h"
#include "widgets/messenger.h"
#include "widgets/window_memory.h"

#include <QApplication>
#include <QCoreApplication>

int main(int argc, char** argv) {
    Messenger messenger;
    GuardedApplication app(argc, argv, messenger);
    app.setApplicationName("Tarvella");
    app.setDesktopFileName("tarvella");
    loadQtTranslations(app);
    WindowMemory::setSettingsFile(WindowMemory::userSettingsFile());
    app.installEventFilter(new WindowMemory(&app));
    // The program ends when the login window closes, not when its last window hides.
    app.setQuitOnLastWindowClosed(false);

    // "--data DIR" names the data folder; otherwise the usual rule finds it.
    QString explicitData;
    const QStringList args = app.arguments();
    // k > 0 skips the program name and k + 1 < size needs a value after the flag, so a trailing
    // "--data" with no value is ignored.
    if (const qsizetype k = args.indexOf("--data"); k > 0 && k + 1 < args.size())
        explicitData = args[k + 1];
    const DataLocation location = data_location::locate(explicitData);

    X11KeyboardLayouts keyboard;
    Storage storage;
    // If laying out or opening the data throws, guarded returns false and the process exits with 1
    // before any login window is made.
    if (!guarded(messenger, nullptr, [&] {
            data_location::prepare(location, data_location::installedDataDir());
            storage.DataBasaOpen(schema::Alias::User, location.dataPath + "/main");
        }))
        return 1;
    TForm11 login(storage, messenger, keyboard, StartupOptions{location.dataPath, location.settingsPath});
    QObject::connect(&login, &QDialog::finished, &app, &QCoreApplication::quit);
    login.show();
    return app.exec();
}
