/*
 * Edits one kind's contract tariff in a modal dialog. The dialog has eight line edits for
 * ContractTariff::values and a 3×5 grid of check boxes for the flags of up to three direction
 * rows. editKind loads the tariff, FormActivate fills the widgets, and exec runs the dialog. OK
 * copies the widgets back into a copy of the tariff, saves it and closes only when saving
 * succeeded.
 */
#include "tariffs/contract_tariff_window.h"

#include "core/common.h"
#include "core/errors.h"
#include "core/number_text.h"
#include "widgets/handler_guard.h"
#include "widgets/messenger.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The first two captions are null because FormActivate sets them from the weight step and unit.
const char* const kEditCaptions[8] = {nullptr,
                                      nullptr,
                                      "Ценовой шаг ПО для организаций",
                                      "%% за ценность",
                                      "За доставку %",
                                      "Сбор за габарит и стекло %",
                                      "НДС",
                                      "Плата за отправление для  юридических лиц"};
// Panel p shows flags[p], taken in key order, so a label matches a direction only as far as the
// rows' order does.
const char* const kPanels[3] = {"Беларусь", "СНГ", "ДЗ"};
const char* const kChecks[5] = {"Категория ПО", "Вес ПО", "Ценность", "Ценность СПЗ", "Отправитель"};
// These names serve only the check boxes' object names, for example "Check4L_1".
const char* const kCheckFields[5] = {"4L", "6L", "7L", "8L", "9L"};

// Pointers to members let the loops reach flag c of a row by index, in the same order as kChecks.
bool ContractTariff::Flags::*const kFlagMembers[5] = {
    &ContractTariff::Flags::f4L, &ContractTariff::Flags::f6L, &ContractTariff::Flags::f7L,
    &ContractTariff::Flags::f8L, &ContractTariff::Flags::f9L};

} // namespace

TForm19::TForm19(Storage& storage, Messenger& messenger, QWidget* parent)
    : QDialog(parent), m_storage(storage), m_messenger(messenger) {
    setObjectName("TForm19");
    setWindowTitle("Тарификация договорного тарифа");
    auto* layout = new QHBoxLayout(this);

    m_group = new QGroupBox(this);
    m_group->setObjectName("GroupBox1");
    auto* form = new QFormLayout(m_group);
    for (int k = 0; k < 8; ++k) {
        m_edits[k] = new QLineEdit(m_group);
        m_edits[k]->setObjectName(QString("Edit%1").arg(k + 1));
        auto* label = new QLabel(kEditCaptions[k] ? kEditCaptions[k] : "", m_group);
        label->setObjectName(QString("LabelEdit%1").arg(k + 1));
        // Only the first two labels are kept, because their text changes with each kind.
        if (k < 2)
            m_labels[k] = label;
        form->addRow(label, m_edits[k]);
    }
    layout->addWidget(m_group);

    auto* right = new QVBoxLayout;
    auto* fields = new QGroupBox("Заполняемые поля привводе ПО", this);
    fields->setObjectName("GroupBox2");
    auto* panels = new QFormLayout(fields);
    for (int p = 0; p < 3; ++p) {
        auto* panel = new QWidget(fields);
        panel->setObjectName(QString("Panel%1").arg(p + 1));
        auto* row = new QHBoxLayout(panel);
        row->setContentsMargins(0, 0, 0, 0);
        for (int c = 0; c < 5; ++c) {
            m_checks[p][c] = new QCheckBox(kChecks[c], panel);
            m_checks[p][c]->setObjectName(QString("Check%1_%2").arg(kCheckFields[c]).arg(p + 1));
            row->addWidget(m_checks[p][c]);
        }
        panels->addRow(kPanels[p], panel);
    }
    right->addWidget(fields);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("BitBtn1");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("BitBtn2");
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    right->addStretch();
    right->addLayout(buttons);
    layout->addLayout(right);
    connect(ok, &QPushButton::clicked, this, &TForm19::BitBtn1Click);
    connect(cancel, &QPushButton::clicked, this, &TForm19::BitBtn2Click);
}

bool TForm19::editKind(int kind) {
    m_tariff = loadContractTariff(m_storage, kind);
    FormActivate();
    // exec blocks until OK (accept) or Cancel (reject) closes the dialog.
    return exec() == QDialog::Accepted;
}

void TForm19::FormActivate() {
    // Gives the weight step number, a space and the unit, and both cost captions share this text.
    const QString weight = generalNumberText(m_tariff.M_po) + " " + m_tariff.unit;
    m_labels[0]->setText("Стоимость ПО для юридических лиц весом " + weight);
    m_labels[1]->setText("Стоимость ПО для бюджетных весом " + weight);
    m_group->setTitle(m_tariff.kindName);
    for (int k = 0; k < 8; ++k)
        m_edits[k]->setText(generalNumberText(m_tariff.values[size_t(k)]));
    // The panels show the kind's rows in key order; panels without a row stay empty.
    for (int p = 0; p < 3; ++p)
        for (int c = 0; c < 5; ++c) {
            // A panel beyond the loaded rows is disabled and unchecked, and rows past the third
            // are never shown.
            const bool row = p < m_tariff.flags.size();
            m_checks[p][c]->setEnabled(row);
            m_checks[p][c]->setChecked(row && m_tariff.flags[p].*kFlagMembers[c]);
        }
    m_edits[0]->setFocus();
}

void TForm19::BitBtn1Click() {
    // Works on a copy so that m_tariff keeps the loaded state if saving fails.
    ContractTariff edited = m_tariff;
    for (int k = 0; k < 8; ++k)
        edited.values[size_t(k)] = SafeStrToFloat(m_edits[k]->text().trimmed());
    // This bound matches FormActivate, so disabled panels write nothing.
    for (int p = 0; p < 3 && p < edited.flags.size(); ++p)
        for (int c = 0; c < 5; ++c)
            edited.flags[p].*kFlagMembers[c] = m_checks[p][c]->isChecked();
    // When guarded returns false, accept is skipped and the dialog stays open with the user's
    // input.
    if (!guarded(m_messenger, this, [&] { saveContractTariff(m_storage, edited); }))
        return;
    accept();
}

void TForm19::BitBtn2Click() {
    // Nothing is saved on Cancel, and editKind returns false.
    reject();
}
