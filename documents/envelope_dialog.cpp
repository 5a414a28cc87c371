/*
 * Builds the choice that comes before envelopes are printed: all items or the selected one, one
 * bold button per format of the given layout, the sender check box, and a calibration button.
 * Pressing a format button stores its id and accepts the dialog, so the caller reads formatId,
 * selectedOnly and sender after exec returns. The calibration button only emits
 * calibrationRequested and leaves the dialog open.
 */
#include "documents/envelope_dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

EnvelopeDialog::EnvelopeDialog(const EnvelopeLayout& layout, QWidget* parent) : QDialog(parent) {
    setObjectName("EnvelopeDialog");
    setWindowTitle("Печать конвертов");
    auto* column = new QVBoxLayout(this);

    auto* which = new QGroupBox(this);
    auto* whichLayout = new QVBoxLayout(which);
    auto* all = new QRadioButton("Всех", which);
    all->setObjectName("allRadio");
    // The "all" button is not kept: the two radio buttons are exclusive within one group box, so
    // selectedOnly needs only the state of the other one.
    all->setChecked(true);
    m_selected = new QRadioButton("Выделенный", which);
    m_selected->setObjectName("selectedRadio");
    whichLayout->addWidget(all);
    whichLayout->addWidget(m_selected);
    column->addWidget(which);

    // Buttons follow the order of layout.formats. With no formats the dialog can only be closed
    // without a choice, and formatId stays empty.
    for (const EnvelopeFormat& format : layout.formats) {
        auto* button = new QPushButton(format.caption, this);
        button->setObjectName("format" + format.id);
        QFont bold = button->font();
        bold.setBold(true);
        button->setFont(bold);
        // Without this, a format button that has focus would become the default, and Enter would
        // choose that format.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, id = format.id] {
            m_formatId = id;
            accept();
        });
        column->addWidget(button);
    }

    m_sender = new QCheckBox("Печатать реквизиты", this);
    m_sender->setObjectName("senderBox");
    column->addWidget(m_sender);
    auto* senderLabel = new QLabel("Отправителя", this);
    senderLabel->setObjectName("senderLabel");
    senderLabel->setIndent(20);
    column->addWidget(senderLabel);

    auto* calibration = new QPushButton("Калибровка принтера…", this);
    calibration->setObjectName("calibrationButton");
    calibration->setAutoDefault(false);
    connect(calibration, &QPushButton::clicked, this, &EnvelopeDialog::calibrationRequested);
    column->addWidget(calibration);
}

bool EnvelopeDialog::selectedOnly() const {
    return m_selected->isChecked();
}

bool EnvelopeDialog::sender() const {
    return m_sender->isChecked();
}
