/*
 * Paints envelopes and a printer calibration sheet onto any QPainter at millimetre positions, and
 * writes either one as a PDF. EnvelopePainter holds a format, one font per text and a calibration.
 * begin must run on each painter before column is used, because it records the device's units per
 * millimetre and applies the calibration shift and scale. Each text is drawn in a column turned by
 * −90 degrees, and the bar code as Code 128 bars above its identifier. writePdf paints through a
 * QSaveFile, so the target file is replaced only after a complete paint and a successful commit.
 */
#include "documents/envelopes_pdf.h"

#include "core/errors.h"
#include "documents/barcode.h"
#include "documents/file_writing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace {

constexpr double kMmPerInch = 25.4;
// Code 128 wants a clear zone of ten modules on either side of the bars.
constexpr int kQuietModules = 10;
// The crosshairs of the calibration sheet: their distance from the sheet's edges, and their size.
constexpr double kCrossInset = 20, kCrossArm = 5;

} // namespace

EnvelopePainter::EnvelopePainter(const EnvelopeFormat& format, const QString& fontFamily,
                                 const EnvelopeCalibration& calibration)
    : m_format(format), m_calibration(calibration) {
    // The fonts are built once, one per text, so painting many envelopes does not rebuild them.
    // The style hint asks for a sans-serif face when the family is not installed.
    for (int k = 0; k < kEnvelopeTextCount; ++k) {
        const TextPlace& place = format.places[size_t(k)];
        QFont font(fontFamily);
        font.setStyleHint(QFont::SansSerif);
        font.setPointSizeF(place.pointSize);
        font.setBold(place.bold);
        m_fonts[size_t(k)] = font;
    }
}

QPageLayout EnvelopePainter::pageLayout() const {
    // An exact custom page size with no margins, in portrait. The sheet is the envelope itself, so
    // millimetre positions start at its edge.
    return QPageLayout(QPageSize(QSizeF(m_format.pageWidth, m_format.pageHeight), QPageSize::Millimeter,
                                 QString(), QPageSize::ExactMatch),
                       QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter);
}

void EnvelopePainter::begin(QPainter& painter) const {
    // Units per millimetre come from the device: 96 dpi gives about 3.78, and a 1200 dpi printer
    // about 47.2.
    m_unitsPerMm = painter.device()->logicalDpiX() / kMmPerInch;
    // An uncalibrated printer keeps the plain transform, which is the cheapest to paint with.
    if (m_calibration != EnvelopeCalibration{}) {
        // The shift is applied before the scale, so dx and dy are in unscaled millimetres; the
        // scale then enlarges positions from the shifted origin.
        painter.translate(m_calibration.dx * m_unitsPerMm, m_calibration.dy * m_unitsPerMm);
        painter.scale(m_calibration.scale, m_calibration.scale);
    }
    painter.setPen(Qt::black);
}

QRectF EnvelopePainter::column(const TextPlace& place) const {
    // The margin is added to the place and, vertically, so is the band. For example, the mark on
    // 114x162 gets its left edge at 5 + 70 = 75 mm and its top at 5 + 5 + 85 = 95 mm, 5 mm wide
    // and 57 mm long.
    return QRectF((m_format.margin + place.left) * m_unitsPerMm,
                  (m_format.margin + m_format.bandTop + place.top) * m_unitsPerMm, place.width * m_unitsPerMm,
                  place.length * m_unitsPerMm);
}

void EnvelopePainter::paint(QPainter& painter, const Envelope& envelope) const {
    // Saved and restored around each envelope, so begin's calibration transform does not pile up
    // across pages.
    painter.save();
    begin(painter);
    for (int k = 0; k < kEnvelopeTextCount; ++k) {
        const QString& value = envelope.texts[size_t(k)];
        // Empty texts are skipped, so missing marks and unrequested sender lines leave nothing on
        // the sheet.
        if (value.isEmpty())
            continue;
        if (EnvelopeText(k) == EnvelopeText::Barcode)
            paintBarcode(painter, value);
        else
            paintText(painter, EnvelopeText(k), value);
    }
    painter.restore();
}

// The column is turned so that its text reads upwards from the column's bottom.
void EnvelopePainter::paintText(QPainter& painter, EnvelopeText text, const QString& value) const {
    const TextPlace& place = m_format.place(text);
    const QRectF box = column(place);
    painter.save();
    // After moving to the column's bottom left and turning −90°, x runs up the column and y across
    // it. That is why the drawing rectangle is the column's length by its width.
    painter.translate(box.left(), box.bottom());
    painter.rotate(-90);
    painter.setFont(m_fonts[size_t(text)]);
    // Without grows, drawText clips to the column; with it, a longer text runs on past the
    // column's top.
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | (place.grows ? Qt::TextDontClip : 0);
    painter.drawText(QRectF(0, 0, box.height(), box.width()), flags, value);
    painter.restore();
}

void EnvelopePainter::paintBarcode(QPainter& painter, const QString& identifier) const {
    const TextPlace& place = m_format.place(EnvelopeText::Barcode);
    const QRectF box = column(place);
    const BarcodeBars bars = code128Bars(identifier);
    painter.save();
    painter.translate(box.left(), box.bottom());
    painter.rotate(-90);
    const QFont& font = m_fonts[size_t(EnvelopeText::Barcode)];
    painter.setFont(font);
    // Measured on the painter's device, so the height is in the same units as the box.
    const double textHeight = QFontMetricsF(font, painter.device()).height();
    // The bars take what the text leaves, but never less than half the column, so a tall font
    // squeezes the text strip rather than the bars.
    const double length = box.height(), barHeight = std::max(box.width() - textHeight, box.width() / 2);
    // The length is split into the symbol's modules plus ten quiet modules on each side. For
    // example, a 90-module symbol on 50 mm makes each module 50 / 110 ≈ 0.45 mm.
    const double module = length / (bars.modules + 2 * kQuietModules);
    const double symbolWidth = module * bars.modules, start = module * kQuietModules;
    // bar.start and bar.width are multiplied by the symbol width, so they are taken here as
    // fractions of it.
    for (const Bar& bar : bars.bars)
        painter.fillRect(QRectF(start + bar.start * symbolWidth, 0, bar.width * symbolWidth, barHeight),
                         Qt::black);
    // The identifier fills the strip under the bars, centred and aligned to its bottom.
    painter.drawText(QRectF(0, barHeight, length, box.width() - barHeight),
                     Qt::AlignHCenter | Qt::AlignBottom, identifier);
    painter.restore();
}

void EnvelopePainter::paintCalibration(QPainter& painter) const {
    painter.save();
    begin(painter);
    // The small label font of the layout is reused for the coordinates.
    painter.setFont(m_fonts[size_t(EnvelopeText::LabelTo)]);
    QPen pen(Qt::black);
    pen.setWidthF(0.2 * m_unitsPerMm);
    painter.setPen(pen);
    const double w = m_format.pageWidth, h = m_format.pageHeight, u = m_unitsPerMm;
    // The crosses sit 20 mm in from each corner, with one more at the centre. On 114x162 they are
    // at (20, 20), (94, 20), (57, 81), (20, 142) and (94, 142).
    const QPointF crosses[] = {{kCrossInset, kCrossInset},
                               {w - kCrossInset, kCrossInset},
                               {w / 2, h / 2},
                               {kCrossInset, h - kCrossInset},
                               {w - kCrossInset, h - kCrossInset}};
    for (const QPointF& c : crosses) {
        painter.drawLine(QPointF((c.x() - kCrossArm) * u, c.y() * u),
                         QPointF((c.x() + kCrossArm) * u, c.y() * u));
        painter.drawLine(QPointF(c.x() * u, (c.y() - kCrossArm) * u),
                         QPointF(c.x() * u, (c.y() + kCrossArm) * u));
        // Each cross is labelled 1 mm up and to the right of its centre, for example "20.0 × 20.0
        // мм".
        painter.drawText(QPointF((c.x() + 1) * u, (c.y() - 1) * u),
                         QStringLiteral("%1 × %2 мм").arg(c.x(), 0, 'f', 1).arg(c.y(), 0, 'f', 1));
    }
    // The ruler between the two upper crosses: its printed length gives the scale.
    const double y = kCrossInset + 2 * kCrossArm;
    // The ruler lies 10 mm below the upper crosses, at 30 mm, and on 114x162 is labelled "74.0
    // мм". Measuring it on paper gives the scale, and the crosses give the shift.
    painter.drawLine(QPointF(kCrossInset * u, y * u), QPointF((w - kCrossInset) * u, y * u));
    painter.drawText(QPointF((kCrossInset + 1) * u, (y + 4) * u),
                     QStringLiteral("%1 мм").arg(w - 2 * kCrossInset, 0, 'f', 1));
    painter.drawText(QPointF((kCrossInset + 1) * u, (h / 2 + 12) * u),
                     QStringLiteral("Конверт %1").arg(m_format.id));
    painter.restore();
}

// Every envelope after the first starts a new page, because the device opens the first page
// itself. progress is called after each envelope with the count done, and a false answer stops
// painting at once and returns false.
bool EnvelopePainter::paintAll(QPainter& painter, QPagedPaintDevice& device, const QList<Envelope>& envelopes,
                               const Progress& progress) const {
    for (qsizetype n = 0; n < envelopes.size(); ++n) {
        if (n > 0)
            device.newPage();
        paint(painter, envelopes[n]);
        if (progress && !progress(n + 1))
            return false;
    }
    return true;
}

namespace {

// Writes sheets of the painter's format into a PDF file, replaced only when
// paint returns true.
void writePdf(const EnvelopePainter& envelopePainter, const QString& path, const QString& title,
              const std::function<bool(QPainter&, QPdfWriter&)>& paint) {
    // The save file writes aside and replaces path only when it is committed.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw UserError(fileWriteError(path, file.errorString()));
    {
        // The writer and painter are scoped to end before commit, so the whole PDF has been
        // written into the save file by then.
        QPdfWriter writer(&file);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Tarvella"));
        writer.setPageLayout(envelopePainter.pageLayout());
        QPainter painter;
        if (!painter.begin(&writer))
            throw UserError(fileWriteError(path, file.errorString()));
        const bool complete = paint(painter, writer);
        painter.end();
        // Without a commit, any earlier file at path is kept as it was.
        if (!complete)
            return; // the unfinished file is discarded
    }
    if (!file.commit())
        throw UserError(fileWriteError(path, file.errorString()));
}

} // namespace

void saveEnvelopesPdf(const EnvelopePainter& envelopePainter, const QList<Envelope>& envelopes,
                      const QString& path, const QString& title, const EnvelopePainter::Progress& progress) {
    // When progress stops the painting, the file at path is left untouched.
    writePdf(envelopePainter, path, title, [&](QPainter& painter, QPdfWriter& writer) {
        return envelopePainter.paintAll(painter, writer, envelopes, progress);
    });
}

void saveCalibrationPdf(const EnvelopePainter& envelopePainter, const QString& path) {
    // The calibration sheet is a single page and always counts as complete.
    writePdf(envelopePainter, path, QStringLiteral("Калибровка принтера"),
             [&](QPainter& painter, QPdfWriter&) {
                 envelopePainter.paintCalibration(painter);
                 return true;
             });
}
