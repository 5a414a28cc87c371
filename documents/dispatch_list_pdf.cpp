#include "documents/dispatch_list_pdf.h"

#include "core/common.h"
#include "core/errors.h"
#include "documents/file_writing.h"

#include <QFontMetricsF>
#include <QPageSize>
#include <QPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

namespace {

// Eleven pixels at 96 dots per inch, the size the forms were laid out for.
constexpr qreal kNominalPointSize = 8.25;

// Margins of the sheet; a printer fits the same sheet into its own printable area.
constexpr qreal kPdfMarginMm = 10;

// Metrics are taken at this pixel size, where they scale linearly to any other.
constexpr int kReferencePixels = 1000;

constexpr qreal kPointsPerInch = 72;

// The font of the printout: Liberation Mono, metric-compatible with the Courier the
// forms were laid out in. Unhinted, so that its widths scale with its size on every device.
QFont dispatchListFont() {
    QFont font(QStringLiteral("Liberation Mono"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace

QPageLayout DispatchListSheets::pageLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF(kPdfMarginMm, kPdfMarginMm, kPdfMarginMm, kPdfMarginMm),
                       QPageLayout::Millimeter);
}

DispatchListSheets::DispatchListSheets(const QList<QStringList>& pages)
    : m_pages(pages), m_font(dispatchListFont()) {
    m_printable = pageLayout().paintRect(QPageLayout::Point).size();

    qsizetype widest = kPrintLineWidth;
    for (const QStringList& page : pages)
        for (const QString& line : page)
            widest = std::max(widest, line.size());
    QFont reference = m_font;
    reference.setPixelSize(kReferencePixels);
    const QFontMetricsF metrics(reference);
    // Points of line width per point of font size.
    const qreal widthPerPoint = metrics.horizontalAdvance(QString(widest, u'M')) / kReferencePixels;
    m_pointSize = std::min(kNominalPointSize, m_printable.width() / widthPerPoint);
    m_lineHeight = metrics.lineSpacing() / kReferencePixels * m_pointSize;
    m_ascent = metrics.ascent() / kReferencePixels * m_pointSize;
    m_linesPerSheet = std::max(1, int(std::floor(m_printable.height() / m_lineHeight)));

    m_firstSheet.reserve(size_t(pages.size()));
    for (qsizetype p = 0; p < pages.size(); ++p) {
        m_firstSheet.push_back(count());
        const qsizetype lines = pages[p].size();
        qsizetype first = 0;
        do {
            m_sheets.push_back({p, first, std::min<qsizetype>(m_linesPerSheet, lines - first)});
            first += m_linesPerSheet;
        } while (first < lines);
    }
}

qsizetype DispatchListSheets::sheetsOf(qsizetype page) const {
    const qsizetype next = page + 1 < qsizetype(m_firstSheet.size()) ? firstSheetOf(page + 1) : count();
    return next - firstSheetOf(page);
}

qreal DispatchListSheets::scaleFor(const QPaintDevice& device) const {
    return std::min(device.width() / m_printable.width(), device.height() / m_printable.height());
}

void DispatchListSheets::paint(QPainter& painter, qsizetype k, qreal pixelsPerPoint) const {
    const Sheet& s = sheet(k);
    // A font's point size becomes pixels by the device's resolution: ask for the
    // size that makes the wanted number of device pixels.
    QFont font = m_font;
    font.setPointSizeF(m_pointSize * pixelsPerPoint * kPointsPerInch / painter.device()->logicalDpiY());
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QStringList& lines = m_pages[s.page];
    for (qsizetype row = 0; row < s.lineCount; ++row)
        painter.drawText(QPointF(0, (row * m_lineHeight + m_ascent) * pixelsPerPoint),
                         lines[s.firstLine + row]);
}

bool DispatchListSheets::paintPages(QPainter& painter, qsizetype firstPage, qsizetype pageCount,
                                    const Progress& progress) const {
    QPaintDevice* device = painter.device();
    auto* paged = dynamic_cast<QPagedPaintDevice*>(device);
    const qreal scale = scaleFor(*device);
    for (qsizetype p = firstPage; p < firstPage + pageCount; ++p) {
        const qsizetype first = firstSheetOf(p);
        for (qsizetype k = first; k < first + sheetsOf(p); ++k) {
            if (k > firstSheetOf(firstPage) && paged)
                paged->newPage();
            paint(painter, k, scale);
        }
        if (progress && !progress(p - firstPage + 1))
            return false;
    }
    return true;
}

bool saveDispatchListPdf(const DispatchListSheets& sheets, const QString& path, const QString& title,
                         const DispatchListSheets::Progress& progress) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw UserError(fileWriteError(path, file.errorString()));
    {
        QPdfWriter writer(&file);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Tarvella"));
        writer.setPageLayout(DispatchListSheets::pageLayout());
        QPainter painter;
        if (!painter.begin(&writer))
            throw UserError(fileWriteError(path, file.errorString()));
        const bool complete = sheets.paintPages(painter, 0, sheets.pages().size(), progress);
        painter.end();
        if (!complete)
            return false; // the unfinished file is discarded
    }
    if (!file.commit())
        throw UserError(fileWriteError(path, file.errorString()));
    return true;
}

bool saveDispatchListPdf(const QList<QStringList>& pages, const QString& path, const QString& title,
                         const DispatchListSheets::Progress& progress) {
    return saveDispatchListPdf(DispatchListSheets(pages), path, title, progress);
}
