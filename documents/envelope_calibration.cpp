/*
 * Reads and writes the per-format printer calibration in QSettings, keyed by the envelope format's
 * id. Reading falls back to no correction when any stored value is missing or out of bounds.
 * Writing syncs at once, so the caller can check settings.status() right after.
 */
#include "documents/envelope_calibration.h"

#include <QSettings>
#include <cmath>

namespace {

// For example, the format id "C5" and the name "dx" give the key "EnvelopeCalibration/C5/dx".
QString key(const QString& formatId, const char* name) {
    return QStringLiteral("EnvelopeCalibration/%1/%2").arg(formatId, QLatin1String(name));
}

// NaN and infinities fail here, along with values outside [low, high].
bool within(double value, double low, double high) {
    return std::isfinite(value) && value >= low && value <= high;
}

} // namespace

EnvelopeCalibration readEnvelopeCalibration(QSettings& settings, const QString& formatId) {
    EnvelopeCalibration c;
    c.dx = settings.value(key(formatId, "dx"), 0.0).toDouble();
    c.dy = settings.value(key(formatId, "dy"), 0.0).toDouble();
    c.scale = settings.value(key(formatId, "scale"), 1.0).toDouble();
    // A single value out of bounds discards all three. For example, dx 25 with a valid dy still
    // reads as {0, 0, 1}.
    if (!within(c.dx, -kMaxCalibrationOffsetMm, kMaxCalibrationOffsetMm) ||
        !within(c.dy, -kMaxCalibrationOffsetMm, kMaxCalibrationOffsetMm) ||
        !within(c.scale, kMinCalibrationScale, kMaxCalibrationScale))
        return {};
    return c;
}

void writeEnvelopeCalibration(QSettings& settings, const QString& formatId,
                              const EnvelopeCalibration& calibration) {
    settings.setValue(key(formatId, "dx"), calibration.dx);
    settings.setValue(key(formatId, "dy"), calibration.dy);
    settings.setValue(key(formatId, "scale"), calibration.scale);
    // Syncing here makes write errors show in settings.status() straight away.
    settings.sync();
}
