#include "widgets/handler_guard.h"
#include "app/x11_keyboard.h"
#include "users/login_window.h"
#include "widgets/messenger.h"
#include "core/storage.h"

#include <QApplication>
#include <QCoreApplication>

int main(int argc, char** argv) {
    Messenger messenger;
    GuardedApplication app(argc, argv, messenger);
    app.setApplicationName("Tarvella");
    // The program ends when the login window closes, not when its last window hides.
    app.setQuitOnLastWindowClosed(false);

    X11KeyboardLayouts keyboard;
    Storage storage;
    if (!guarded(messenger, nullptr, [&] {
            storage.DataBasaOpen(schema::Alias::User, QCoreApplication::applicationDirPath() + "/Data/main");
        }))
        return 1;
    TForm11 login(storage, messenger, keyboard, StartupOptions{});
    QObject::connect(&login, &QDialog::finished, &app, &QCoreApplication::quit);
    login.show();
    return app.exec();
}
