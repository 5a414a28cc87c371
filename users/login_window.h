#pragma once

#include "app/main_window.h"
#include "core/storage.h"
#include "users/users.h"

#include <QDialog>
#include <memory>

class QLineEdit;

// The login window: the application's main window for the whole run. A
// successful login opens the main window; closing this window ends the program.
class TForm11 : public QDialog {
    Q_OBJECT
public:
    TForm11(Storage& storage, Messenger& messenger, KeyboardLayouts& keyboard, const StartupOptions& options,
            QWidget* parent = nullptr);
    ~TForm11() override;

    // The main window, once a login has succeeded.
    TForm1* mainWindow() const { return m_mainWindow.get(); }
    int failedAttempts() const { return m_failedAttempts; }

private slots:
    void BitBtn1Click(); // OK

private:
    void FOpen(const LoginResult& who, Storage::AccessRule access);

    Storage& m_storage;
    Messenger& m_messenger;
    KeyboardLayouts& m_keyboard;
    StartupOptions m_options;
    QLineEdit* m_name = nullptr;     // Edit2
    QLineEdit* m_password = nullptr; // Edit1
    int m_failedAttempts = 0;
    std::unique_ptr<TForm1> m_mainWindow;
};
