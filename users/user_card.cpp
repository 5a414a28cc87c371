/*
 * Shows one account's name, password, confirmation and rights in a dialog that addUser and
 * editUser run modally. Both fill the fields and the rights list, run exec, and on acceptance pass
 * the name, password and chosen rights code to Users::UserAdd. A new account is passed with no row
 * id, and an edit with the account's row id. OK runs the field checks and then the duplicate
 * check, and only a pass accepts, so exec returns Accepted only for data that passed them.
 */
#include "users/user_card.h"

#include "core/errors.h"
#include "users/user_messages.h"
#include "widgets/handler_guard.h"
#include "widgets/hints.h"
#include "widgets/messenger.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TForm12::TForm12(Users& users, Messenger& messenger, QWidget* parent)
    : QDialog(parent), m_users(users), m_messenger(messenger) {
    setObjectName("TForm12");
    m_name = new QLineEdit(this);
    m_name->setObjectName("Edit1");
    setHint(m_name, "Пользователь|Имя пользователя");
    // Passwords are typed masked: they are secrets, and the card may be seen by others.
    m_password = new QLineEdit(this);
    m_password->setObjectName("Edit2");
    m_password->setEchoMode(QLineEdit::Password);
    setHint(m_password, "Пароль|Ввод пароля");
    m_confirmation = new QLineEdit(this);
    m_confirmation->setObjectName("Edit3");
    m_confirmation->setEchoMode(QLineEdit::Password);
    setHint(m_confirmation, "Подтверждение|Подтверждение введенного пароля");
    m_rights = new QComboBox(this);
    m_rights->setObjectName("RDBLCombo1");
    setHint(m_rights, "Права|Права пользователя");
    auto* ok = new QPushButton("ОК", this);
    ok->setObjectName("BitBtn1");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("BitBtn2");

    auto* layout = new QGridLayout(this);
    const std::pair<const char*, QWidget*> rows[] = {{"Пользователь", m_name},
                                                     {"Пароль", m_password},
                                                     {"Подтверждение", m_confirmation},
                                                     {"Права", m_rights}};
    int r = 0;
    // Each row puts its caption in column 0 and its control in column 1; after four rows r is 4,
    // the row the buttons take.
    for (auto [label, widget] : rows) {
        layout->addWidget(new QLabel(label, this), r, 0);
        layout->addWidget(widget, r++, 1);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons, r, 0, 1, 2);
    connect(ok, &QPushButton::clicked, this, &TForm12::BitBtn1Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Wide enough for the longer of its titles beside the title bar's buttons.
    setMinimumWidth(fontMetrics().horizontalAdvance("Редактирование пользователя!") + 160);
}

void TForm12::loadRights(int current) {
    m_rights->clear();
    for (const RightsRow& row : m_users.rightsRows())
        m_rights->addItem(row.name, row.code);
    // The drop-down shows at most eight entries before it scrolls, fewer when there are fewer
    // rows.
    m_rights->setMaxVisibleItems(std::min(m_rights->count(), 8));
    int index = m_rights->findData(current);
    // A code with no matching row falls back to the first entry rather than showing none.
    m_rights->setCurrentIndex(index >= 0 ? index : 0);
}

RightsRow TForm12::currentRights() const {
    // With an empty list the code reads as 0 and the name as empty.
    return {m_rights->currentData().toInt(), m_rights->currentText()};
}

bool TForm12::addUser() {
    setWindowTitle("Ввод нового пользователя!");
    m_name->clear();
    m_password->clear();
    m_confirmation->clear();
    // A new account is proposed the least rights: more is given on purpose, never by default.
    loadRights(m_users.leastRights());
    m_name->setFocus();
    if (exec() != QDialog::Accepted)
        return false;
    m_users.UserAdd(std::nullopt, m_name->text(), m_password->text(), currentRights().code);
    return true;
}

bool TForm12::editUser(const Account& account) {
    setWindowTitle("Редактирование пользователя!");
    m_name->setText(account.name);
    // Only a hash of the password is kept: the password is typed anew.
    m_password->clear();
    m_confirmation->clear();
    // The rights list shows the account's own rights, so that an edit never
    // hands it other rights unnoticed.
    loadRights(account.rights);
    m_name->setFocus();
    if (exec() != QDialog::Accepted)
        return false;
    m_users.UserAdd(account.rowId, m_name->text(), m_password->text(), currentRights().code);
    return true;
}

void TForm12::BitBtn1Click() {
    struct Check {
        bool failed;
        const QString& message;
        QLineEdit* focus;
    };
    const Check checks[] = {
        {m_name->text().trimmed().isEmpty(), user_messages::kNameMissing, m_name},
        {m_password->text().trimmed().isEmpty(), user_messages::kPasswordMissing, m_password},
        {m_confirmation->text().trimmed().isEmpty(), user_messages::kConfirmationMissing, m_confirmation},
        {m_password->text().trimmed() != m_confirmation->text().trimmed(),
         user_messages::kConfirmationDiffers, m_confirmation},
    };
    // Checks run in order and stop at the first failure, whose message is shown and whose field
    // gets focus; e.g. a blank password with a blank confirmation reports only the password. Texts
    // are compared trimmed, so "abc" and "abc " match.
    for (const Check& c : checks) {
        if (c.failed) {
            m_messenger.information(this, c.message);
            c.focus->setFocus();
            return;
        }
    }
    QString duplicate;
    // When the check throws, guarded shows the error and returns false, and the dialog stays open
    // with what was typed.
    if (!guarded(m_messenger, this,
                 [&] { duplicate = m_users.CheckUser(currentRights(), m_name->text(), m_password->text()); }))
        return;
    if (!duplicate.isEmpty()) {
        m_messenger.information(this, duplicate);
        m_name->setFocus();
        return;
    }
    accept();
}
