#include "documents/dispatch_list_pdf.h"

#include "core/common.h"
#include "core/errors.h"
#include "documents/file_writing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>

namespace {

// Eleven pixels at 96 dots per inch, the size the forms were laid out for.
constexpr qreal kNominalPointSize = 8.25;

// Margins of a PDF sheet; a printer keeps its own.
constexpr qreal kPdfMarginMm = 10;

// The font of the printout: Liberation Mono, metric-compatible with the Courier the
// forms were laid out in.
QFont dispatchListFont(qreal pointSize) {
    QFont font(QStringLiteral("Liberation Mono"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSizeF(pointSize);
    return font;
}

} // namespace

DispatchListPainter::DispatchListPainter(const QList<QStringList>& pages, QPagedPaintDevice& device)
    : m_device(device), m_font(dispatchListFont(kNominalPointSize)) {
    qsizetype widest = kPrintLineWidth;
    for (const QStringList& page : pages)
        for (const QString& line : page)
            widest = std::max(widest, line.size());
    const QString widestLine(widest, u'M');
    QFontMetricsF metrics(m_font, &device);
    while (metrics.horizontalAdvance(widestLine) > device.width() && m_font.pointSizeF() > 1) {
        m_font.setPointSizeF(m_font.pointSizeF() * 0.98);
        metrics = QFontMetricsF(m_font, &device);
    }
    m_lineHeight = metrics.lineSpacing();
    m_ascent = metrics.ascent();
    m_linesPerSheet = std::max(1, int(device.height() / m_lineHeight));
}

bool DispatchListPainter::paint(QPainter& painter, const QList<QStringList>& pages,
                                const Progress& progress) const {
    painter.setFont(m_font);
    painter.setPen(Qt::black);
    for (qsizetype p = 0; p < pages.size(); ++p) {
        if (p > 0)
            m_device.newPage();
        int row = 0;
        for (const QString& line : pages[p]) {
            if (row == m_linesPerSheet) {
                m_device.newPage();
                row = 0;
            }
            painter.drawText(QPointF(0, row * m_lineHeight + m_ascent), line);
            ++row;
        }
        if (progress && !progress(p + 1))
            return false;
    }
    return true;
}

void saveDispatchListPdf(const QList<QStringList>& pages, const QString& path, const QString& title,
                         const DispatchListPainter::Progress& progress) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw UserError(fileWriteError(path, file.errorString()));
    {
        QPdfWriter writer(&file);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Tarvella"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(kPdfMarginMm, kPdfMarginMm, kPdfMarginMm, kPdfMarginMm),
                                         QPageLayout::Millimeter));
        const DispatchListPainter sheets(pages, writer);
        QPainter painter;
        if (!painter.begin(&writer))
            throw UserError(fileWriteError(path, file.errorString()));
        const bool complete = sheets.paint(painter, pages, progress);
        painter.end();
        if (!complete)
            return; // the unfinished file is discarded
    }
    if (!file.commit())
        throw UserError(fileWriteError(path, file.errorString()));
}
