/*
 * Builds the login dialog and, on OK, checks the typed name and password against the store through
 * Users, counting failed tries. A successful login hides the dialog, narrows the store's access to
 * that login's rights, switches the remembered window layouts to that login and opens the main
 * window. The main window's endProgram signal rejects this dialog, and so does the third try after
 * two failures. Errors raised while checking end in a message box through guarded instead of
 * leaving the handler.
 */
#include "users/login_window.h"

#include "core/errors.h"
#include "core/settings.h"
#include "core/storage.h"
#include "widgets/handler_guard.h"
#include "widgets/messenger.h"
#include "widgets/widget_messages.h"
#include "widgets/window_memory.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

TForm11::TForm11(Storage& storage, Messenger& messenger, KeyboardLayouts& keyboard,
                 const StartupOptions& options, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_storage(storage), m_messenger(messenger), m_keyboard(keyboard), m_options(options) {
    setObjectName("TForm11");
    setWindowTitle("Регистрация пользователя");
    setFixedSize(297, 172);

    auto* title = new QLabel("Введите свои данные", this);
    title->setStyleSheet("color: red; font-weight: bold;");
    title->setAlignment(Qt::AlignCenter);
    m_name = new QLineEdit(this);
    m_name->setObjectName("Edit2");
    m_password = new QLineEdit(this);
    m_password->setObjectName("Edit1");
    m_password->setEchoMode(QLineEdit::Password);
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("BitBtn1");
    ok->setDefault(true);
    auto* cancel = new QPushButton(widget_messages::standardCancel(), this);
    cancel->setObjectName("BitBtn2");

    auto* layout = new QGridLayout(this);
    layout->addWidget(title, 0, 0, 1, 2);
    layout->addWidget(new QLabel("Пользователь", this), 1, 0);
    layout->addWidget(m_name, 1, 1);
    layout->addWidget(new QLabel("Пароль", this), 2, 0);
    layout->addWidget(m_password, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons, 3, 0, 1, 2);
    setTabOrder(m_name, m_password);
    setTabOrder(m_password, ok);
    setTabOrder(ok, cancel);

    connect(ok, &QPushButton::clicked, this, &TForm11::BitBtn1Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Puts the dialog's centre on the screen's centre: on a 1920x1080 screen the centre is 959,539
    // and the 297x172 rect's is 148,85, so it moves to 811,454.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

TForm11::~TForm11() = default;

void TForm11::BitBtn1Click() {
    // The third try after two failures ends the program, whatever was typed.
    if (m_failedAttempts == 2) {
        reject();
        return;
    }
    QString name = m_name->text();
    QString password = m_password->text();
    // Blank or space-only fields count as a failed try without touching the store; otherwise the
    // untrimmed text is what login checks.
    if (name.trimmed().isEmpty() || password.trimmed().isEmpty()) {
        ++m_failedAttempts;
        m_name->setFocus();
        return;
    }
    guarded(m_messenger, this, [&] {
        // Settings are read on each try, from the start-up path when one was given, else the
        // default path; their administrator hash lets Users recognise the administrator's rights
        // row.
        Settings settings(m_options.settingsPath.isEmpty() ? Settings::defaultPath()
                                                           : m_options.settingsPath);
        Users users(m_storage, settings.adminPasswordHash());
        std::optional<LoginResult> who = users.login(name, password);
        if (!who) {
            m_name->clear();
            m_password->clear();
            m_name->setFocus();
            ++m_failedAttempts;
            return;
        }
        // A further OK while a main window exists does not open another one.
        if (!m_mainWindow)
            FOpen(*who, users.accessFor(*who));
    });
}

void TForm11::FOpen(const LoginResult& who, Storage::AccessRule access) {
    // The access rule and the login's window layout are set before the main window is built, so it
    // opens under both.
    hide();
    // From here on the store lets the session read and change only what its rights allow.
    m_storage.setAccessRule(std::move(access));
    // Each login finds its windows as it left them, whoever the system user is.
    WindowMemory::setUser(who.name);
    m_mainWindow = std::make_unique<TForm1>(m_storage, m_messenger, m_keyboard, m_options);
    connect(m_mainWindow.get(), &TForm1::endProgram, this, &QDialog::reject);
    m_mainWindow->DispSize();
    // Only an administrator login sees the action named N4.
    m_mainWindow->findChild<QAction*>("N4")->setVisible(who.administrator);
    m_mainWindow->show();
}
