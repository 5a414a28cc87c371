/*
 * Starts the program by opening the user database at Data/main beside the executable. If that
 * fails, it shows the UserError text and exits with status 1. Otherwise it shows the main window
 * and runs the event loop until the window emits endProgram.
 */
#include "core/errors.h"
#include "core/keyboard.h"
#include "core/main_window.h"
#include "core/messenger.h"
#include "core/storage.h"

#include <QApplication>
#include <QCoreApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName("Tarvella");
    // Closing windows never ends the program; only endProgram, connected below, quits.
    app.setQuitOnLastWindowClosed(false);

    Messenger messenger;
    KeyboardLayouts keyboard;
    Storage storage;
    try {
        storage.DataBasaOpen(schema::Alias::User, QCoreApplication::applicationDirPath() + "/Data/main");
    } catch (const UserError& e) {
        messenger.error(nullptr, e.message());
        return 1;
    }
    TForm1 window(storage, messenger, keyboard, StartupOptions{});
    QObject::connect(&window, &TForm1::endProgram, &app, &QCoreApplication::quit);
    window.DispSize();
    window.show();
    return app.exec();
}
