#pragma once

#include "documents/envelope_calibration.h"
#include "documents/envelopes.h"

#include <QFont>
#include <QPageLayout>
#include <array>
#include <functional>

class QPagedPaintDevice;
class QPainter;

// Envelopes on sheets of paper or of a PDF file. Needs Qt's painting only, no
// window library, so that the command-line tool writes the same PDF.

// Paints envelopes of one format: each text turned to read upwards in its column,
// the item identifier as a Code 128 bar code with its text below.
class EnvelopePainter {
public:
    EnvelopePainter(const EnvelopeFormat& format, const QString& fontFamily,
                    const EnvelopeCalibration& calibration = {});

    // The envelope's sheet, without margins of its own: the layout holds them.
    QPageLayout pageLayout() const;

    // Paints an envelope on the current sheet of the painter's device; the painter
    // must be active on a device whose sheet is pageLayout().
    void paint(QPainter& painter, const Envelope& envelope) const;

    // A sheet for measuring the printer: crosshairs at known distances from the
    // sheet's corner, each labelled with them, and a ruler of known length.
    void paintCalibration(QPainter& painter) const;

    // Told the number of envelopes done; false stops the work there.
    using Progress = std::function<bool(qsizetype done)>;

    // Paints the envelopes one per sheet, from the device's current sheet on.
    // False when stopped.
    bool paintAll(QPainter& painter, QPagedPaintDevice& device, const QList<Envelope>& envelopes,
                  const Progress& progress = {}) const;

private:
    // Sets the painter to millimetres-free device units with the calibration applied.
    void begin(QPainter& painter) const;
    void paintText(QPainter& painter, EnvelopeText text, const QString& value) const;
    void paintBarcode(QPainter& painter, const QString& identifier) const;
    QRectF column(const TextPlace& place) const; // in device units, before turning

    EnvelopeFormat m_format;
    EnvelopeCalibration m_calibration;
    std::array<QFont, kEnvelopeTextCount> m_fonts;
    mutable double m_unitsPerMm = 1; // of the device painted on
};

// Writes the envelopes into a PDF file, replaced only when complete: stopping the
// work leaves the file as it was. Throws UserError.
void saveEnvelopesPdf(const EnvelopePainter& painter, const QList<Envelope>& envelopes, const QString& path,
                      const QString& title, const EnvelopePainter::Progress& progress = {});

// Writes the calibration sheet of the painter's format into a PDF file. Throws UserError.
void saveCalibrationPdf(const EnvelopePainter& painter, const QString& path);
