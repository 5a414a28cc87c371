#pragma once

#include <QString>

class QSettings;

// How far a printer puts its print off the place asked for, for one envelope
// format: the print is moved by the offsets and stretched by the scale around the
// sheet's top left corner. Kept per workstation, in the user's settings, as each
// printer feeds envelopes its own way.
struct EnvelopeCalibration {
    double dx = 0;    // millimetres to the right
    double dy = 0;    // millimetres down
    double scale = 1; // 1 prints true to size

    bool operator==(const EnvelopeCalibration&) const = default;
};

// The bounds a calibration is kept within: a printer further off needs its driver set up.
constexpr double kMaxCalibrationOffsetMm = 20;
constexpr double kMinCalibrationScale = 0.9, kMaxCalibrationScale = 1.1;

// The calibration of a format; none (true to size, in place) when not set or out of bounds.
EnvelopeCalibration readEnvelopeCalibration(QSettings& settings, const QString& formatId);
void writeEnvelopeCalibration(QSettings& settings, const QString& formatId,
                              const EnvelopeCalibration& calibration);
