#pragma once

#include "users/users.h"

#include <QDialog>

class Messenger;
class QComboBox;
class QLineEdit;

// The user card: one account's name, password and rights, with the checks an
// account must pass before it is stored.
class TForm12 : public QDialog {
    Q_OBJECT
public:
    TForm12(Users& users, Messenger& messenger, QWidget* parent = nullptr);

    // Asks for a new account and stores it; true when one was stored.
    bool addUser();
    // Asks for the changes of an account and stores them; true when stored.
    bool editUser(const Account& account);

private slots:
    void BitBtn1Click(); // ОК

private:
    void loadRights(int current);
    RightsRow currentRights() const;

    Users& m_users;
    Messenger& m_messenger;
    QLineEdit* m_name = nullptr;         // Edit1
    QLineEdit* m_password = nullptr;     // Edit2
    QLineEdit* m_confirmation = nullptr; // Edit3
    QComboBox* m_rights = nullptr;       // RDBLCombo1
};
