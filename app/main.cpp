#include "core/errors.h"
#include "app/keyboard.h"
#include "users/login_window.h"
#include "widgets/messenger.h"
#include "core/storage.h"

#include <QApplication>
#include <QCoreApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName("Tarvella");
    // The program ends when the login window closes, not when its last window hides.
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
    TForm11 login(storage, messenger, keyboard, StartupOptions{});
    QObject::connect(&login, &QDialog::finished, &app, &QCoreApplication::quit);
    login.show();
    return app.exec();
}
