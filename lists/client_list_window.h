#pragma once

#include "lists/client_list.h"

#include <QDialog>
#include <memory>

class GridModel;
class Messenger;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class Storage;
struct Session;

// The window that fills a new list from the client base: one set of item
// parameters on the left; on the right the clients of the list's direction on offer
// above, the chosen ones below, and the buttons that move one or several selected
// clients, or all of them, down and back up. "Сохранить" copies the chosen items
// into the list, "Отмена" drops the list. The header dialog creates it once and
// reuses it; it has no close button, so one of its two buttons ends it.
class TForm3 : public QDialog {
    Q_OBJECT
public:
    TForm3(Storage& storage, Session& session, Messenger& messenger, QWidget* parent = nullptr);
    ~TForm3() override;

    // Shows the window modally on a list creation just started, with the weight,
    // value and cash-on-delivery fields cleared. True when the list was saved; the
    // creation (and its claim on the staging table) ends with the window.
    bool run(std::unique_ptr<ClientList> creation);

public slots:
    void FormActivate();
    void KlientQuery();
    void LEdit3CloseUp();
    void SB1Click(); // all chosen clients back up
    void SB2Click(); // the selected chosen clients back up
    void SB3Click(); // all offered clients down
    void SB4Click(); // the selected offered clients down
    void RB1Click();
    void RB2Click();
    void BitBtn1Click(); // "Отмена"
    void BitBtn2Click(); // "Сохранить"

protected:
    void showEvent(QShowEvent* event) override;
    // Escape does not end the window: only its two buttons do.
    void reject() override {}

private:
    void buildControls();
    void loadChoices();
    // The parameter checks before a move down; false after a refusal.
    bool checkParameters();
    bool readNumber(int& number);
    ClientItemParameters parameters() const;
    // The rows of a grid a move takes: the selected ones, else the current one.
    QList<int> chosenRows(QTableView* grid) const;
    void showChosen();
    void showNextNumber();
    ClientOrder order() const;
    // Runs a long step with a progress window offering to stop it.
    template <typename Step> auto withProgress(const QString& label, Step step);

    Storage& m_storage;
    Session& m_session;
    Messenger& m_messenger;
    std::unique_ptr<ClientList> m_creation;
    bool m_saved = false;

    QLineEdit* m_number = nullptr;              // Edit1 "Номер ПО"
    QComboBox* m_category = nullptr;            // LEdit1 "Категория ПО"
    QComboBox* m_notice = nullptr;              // LEdit3 "Уведомление"
    QLineEdit* m_weight = nullptr;              // Edit2 "Вес ПО"
    QGroupBox* m_cashOnDeliveryGroup = nullptr; // GBox3
    QLineEdit* m_cashOnDelivery = nullptr;      // Edit4
    QLineEdit* m_declaredValue = nullptr;       // Edit3 "Ценность руб."
    QGroupBox* m_marksGroup = nullptr;          // GBox1 "Особые отметки"
    QComboBox* m_marks = nullptr;               // LEdit4
    QCheckBox* m_fragile = nullptr;             // CheckBox1
    QPushButton* m_save = nullptr;              // BitBtn2
    QPushButton* m_cancel = nullptr;            // BitBtn1
    QTableView* m_offeredGrid = nullptr;        // DBGrid1
    QTableView* m_chosenGrid = nullptr;         // DBGrid2
    GridModel* m_offered = nullptr;
    GridModel* m_chosen = nullptr;
    QRadioButton* m_byAccount = nullptr; // RB1 "По лицевому"
    QRadioButton* m_bySurname = nullptr; // RB2 "По фамилии"
};
