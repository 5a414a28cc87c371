#pragma once

#include "reference/organisation.h"

#include <QDialog>
#include <optional>

class Messenger;
class QCheckBox;
class QLineEdit;
class Storage;
struct Session;

// The organisation card: the sending organisation's record, checked before it is
// stored, with its switches passed to the running program.
class TForm5 : public QDialog {
    Q_OBJECT
public:
    TForm5(Storage& storage, Messenger& messenger, Session& session, QWidget* parent = nullptr);

    // A new organisation record; true when one was stored.
    bool addOrganisation();
    // Changes the record rowId; true when it was stored.
    bool editOrganisation(qint64 rowId);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormActivate();
    void BitBtn1Click(); // "OK"
    void DBCBox2Click(bool checked);
    void DBEdit1Exit();
    void showRecord(const Organisation& organisation);
    Organisation organisation() const;
    QWidget* fieldOf(OrganisationField field) const;

    Storage& m_storage;
    Messenger& m_messenger;
    Session& m_session;
    Organisations m_organisations;

    QLineEdit* m_unn = nullptr;
    QLineEdit* m_okpo = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_postcode = nullptr;
    QLineEdit* m_settlement = nullptr;
    QLineEdit* m_region = nullptr;
    QLineEdit* m_district = nullptr;
    QLineEdit* m_street = nullptr;
    QLineEdit* m_house = nullptr;
    QLineEdit* m_block = nullptr;
    QLineEdit* m_phone = nullptr; // DBEdit1
    QLineEdit* m_email = nullptr;
    QLineEdit* m_bankCode = nullptr;
    QLineEdit* m_account = nullptr;
    QLineEdit* m_bankName = nullptr;
    QLineEdit* m_discount = nullptr;
    QCheckBox* m_autoAccounts = nullptr;
    QCheckBox* m_noAddresseeControl = nullptr; // DBCBox2
    QCheckBox* m_budget = nullptr;
    QCheckBox* m_vipContract = nullptr;

    std::optional<qint64> m_rowId; // the record edited; none while adding
    int m_storedAutoAccounts = 0;  // L_sh as stored when the card opened
};
