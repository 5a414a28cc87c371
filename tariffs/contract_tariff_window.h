#pragma once

#include "tariffs/contract_tariff.h"

#include <QDialog>

class Messenger;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class Storage;

// «Тарификация договорного тарифа»: the contract price and charges of one item
// kind, and which item fields its contract lists let the operator fill in.
class TForm19 : public QDialog {
    Q_OBJECT
public:
    TForm19(Storage& storage, Messenger& messenger, QWidget* parent = nullptr);

    // Edits the contract tariff of the kind; true when it was saved.
    bool editKind(int kind);

private:
    void FormActivate();
    void BitBtn1Click();
    void BitBtn2Click();

    Storage& m_storage;
    Messenger& m_messenger;
    ContractTariff m_tariff;
    QGroupBox* m_group = nullptr;
    QLabel* m_labels[2] = {};
    QLineEdit* m_edits[8] = {};
    // Per direction panel: the check boxes of 4L, 6L, 7L, 8L, 9L.
    QCheckBox* m_checks[3][5] = {};
};
