#pragma once

#include "documents/envelope_layout.h"

#include <QDialog>

class QCheckBox;
class QRadioButton;

// "Печать конвертов": which items (all of the list, or the selected one), whether
// the sender's details are printed, and the format, chosen by its button, which
// also closes the dialog.
class EnvelopeDialog : public QDialog {
    Q_OBJECT
public:
    explicit EnvelopeDialog(const EnvelopeLayout& layout, QWidget* parent = nullptr);

    QString formatId() const { return m_formatId; } // the format whose button was pressed
    bool selectedOnly() const;
    bool sender() const;

signals:
    // "Калибровка принтера…" was pressed.
    void calibrationRequested();

private:
    QString m_formatId;
    QRadioButton* m_selected = nullptr;
    QCheckBox* m_sender = nullptr;
};
