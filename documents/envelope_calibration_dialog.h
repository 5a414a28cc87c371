#pragma once

#include "documents/envelope_calibration.h"
#include "documents/envelope_layout.h"

#include <QDialog>

class Messenger;
class QComboBox;
class QDoubleSpinBox;
class QSettings;

// The printer's calibration for each envelope format: offsets in millimetres and a
// scale, kept in the user's settings on OK. A calibration envelope with crosshairs
// at known distances is printed or saved as PDF to measure the printer by.
class EnvelopeCalibrationDialog : public QDialog {
    Q_OBJECT
public:
    EnvelopeCalibrationDialog(const EnvelopeLayout& layout, QSettings& settings, Messenger& messenger,
                              QWidget* parent = nullptr);

public slots:
    void accept() override;
    void printTestEnvelope();
    void saveTestEnvelopePdf();

private:
    void showFormat(int index);
    EnvelopeCalibration entered() const;

    EnvelopeLayout m_layout;
    QSettings& m_settings;
    Messenger& m_messenger;
    QList<EnvelopeCalibration> m_calibrations; // by format, as entered so far
    int m_shown = -1;
    QComboBox* m_format = nullptr;
    QDoubleSpinBox* m_dx = nullptr;
    QDoubleSpinBox* m_dy = nullptr;
    QDoubleSpinBox* m_scale = nullptr;
};
