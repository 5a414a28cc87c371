#pragma once

#include "lists/list_commands.h"

#include <QDialog>
#include <QPointer>

class Messenger;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class Storage;
class TForm3;
struct Session;

// The list header dialog: number, date, kind of item, direction, payment mode and
// the contract and cash-on-delivery flags of a list. It is created once and reused,
// so its controls keep their values between uses except where a command sets them.
// It stores the header itself when the operator confirms, and stays open when the
// store refuses it, so that the number can be corrected.
class TForm6 : public QDialog {
    Q_OBJECT
public:
    TForm6(Storage& storage, Session& session, Messenger& messenger, QWidget* parent = nullptr);

    // Prepares a new list numbered number. The payment mode of the list under the
    // cursor (currentOplata) is proposed; the date and the contract box keep their values.
    void prepareNewList(const QString& number, int currentOplata);
    // Loads the stored header at rowId for editing; a list with items keeps its kind
    // and direction locked.
    void prepareEdit(qint64 rowId, const ListHeader& header, bool hasItems);

    // The header as the controls hold it.
    ListHeader header() const;
    // The list stored by the last confirmation (new or edited), or -1 when none was.
    qint64 storedList() const { return m_stored ? m_listRow : -1; }
    // Whether the kind and direction chosen allow making the list from the client base.
    bool clientListAllowed() const { return m_clientListAllowed; }

public slots:
    void FormActivate();
    void LEdit1CloseUp();
    void LEdit2CloseUp();
    void DBCBox1Click();
    void CBox2Click();
    void BitBtn1Click();
    void BitBtn3Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void buildControls();
    void reloadLookups();
    int chosenKind() const;
    // The direction the list gets: 1 for parcels, which go within the country only.
    int chosenDirection() const;
    bool stampsAllowed() const;
    bool foreignExpress() const;
    bool checkHeader();
    bool ListOk();
    void refuse(const QString& text, QWidget* focus);
    void allowClientList(bool allowed);
    static void select(QComboBox* box, int key);

    Storage& m_storage;
    Session& m_session;
    Messenger& m_messenger;

    QLineEdit* m_number = nullptr;         // Edit1
    QDateEdit* m_date = nullptr;           // DEdit1
    QComboBox* m_kind = nullptr;           // LEdit1, T_po: Tpo by I_po
    QComboBox* m_direction = nullptr;      // LEdit2, Direction: Direction by N_direction
    QCheckBox* m_stamps = nullptr;         // CBox1 "Оплачено марками"
    QCheckBox* m_service = nullptr;        // CBox2 "Служебное"
    QCheckBox* m_contract = nullptr;       // CheckBox1 "Договорной тариф"
    QCheckBox* m_cashOnDelivery = nullptr; // CheckBox2 without declared value
    QPushButton* m_ok = nullptr;           // BitBtn1
    QPushButton* m_cancel = nullptr;       // BitBtn2
    QPushButton* m_clientList = nullptr;   // BitBtn3 "Список"
    QPointer<TForm3> m_clientListWindow;   // the list from the client base, made on first use

    int m_openingOplata = 0; // payment mode proposed when the dialog opens
    bool m_hasItems = false; // the edited list has items
    qint64 m_listRow = -1;   // the edited list, or the new one once stored
    bool m_stored = false;
    bool m_clientListAllowed = false;
};
