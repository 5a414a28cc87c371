#pragma once

#include <QFont>
#include <QList>
#include <QPageLayout>
#include <QSizeF>
#include <QStringList>
#include <functional>
#include <vector>

class QPaintDevice;
class QPainter;

// The dispatch list on sheets of paper or of a PDF file. Needs Qt's painting only,
// no window library, so that the command-line tool writes the same PDF.

// The text pages of a dispatch list laid out on sheets: fixed-pitch lines, a new
// sheet for every page, and a page longer than a sheet continued on the next one.
// The layout is worked out once, in points on the standard sheet, and every output
// (preview, printer, PDF) paints these same sheets scaled to its own device, so
// all of them show the same number of sheets with the same lines on each.
// Laying out is arithmetic over line counts: fast enough for any list at once.
class DispatchListSheets {
public:
    // The lines of one page that one sheet shows.
    struct Sheet {
        qsizetype page = 0;
        qsizetype firstLine = 0;
        qsizetype lineCount = 0;
    };

    // Fits the font to the sheet: the nominal size, or smaller when the widest line
    // of any page would not fit the width of a sheet, so that no line is cut and all
    // pages of a document have the same letters.
    explicit DispatchListSheets(const QList<QStringList>& pages);

    // A4 portrait with the margins of a PDF sheet: the sheet the layout is made for.
    static QPageLayout pageLayout();

    const QList<QStringList>& pages() const { return m_pages; }
    qsizetype count() const { return qsizetype(m_sheets.size()); }
    const Sheet& sheet(qsizetype k) const { return m_sheets[size_t(k)]; }
    // The first sheet of a page; its sheets run up to the first sheet of the next page.
    qsizetype firstSheetOf(qsizetype page) const { return m_firstSheet[size_t(page)]; }
    qsizetype sheetsOf(qsizetype page) const;
    int linesPerSheet() const { return m_linesPerSheet; }
    // The area lines are written in, in points.
    QSizeF printableSize() const { return m_printable; }

    // Device pixels per point that fit the printable area into a device's painting area.
    qreal scaleFor(const QPaintDevice& device) const;

    // Paints sheet k with its printable area's top left corner at the painter's
    // origin, pixelsPerPoint device pixels to a point.
    void paint(QPainter& painter, qsizetype k, qreal pixelsPerPoint) const;

    // Paints whole pages on a device the painter is active on, from its current
    // sheet on, every sheet after the first on a new one. Told the number of pages
    // done after each page; false from it stops the work there, and so does paint.
    using Progress = std::function<bool(qsizetype done)>;
    bool paintPages(QPainter& painter, qsizetype firstPage, qsizetype pageCount,
                    const Progress& progress = {}) const;

private:
    QList<QStringList> m_pages;
    std::vector<Sheet> m_sheets;
    std::vector<qsizetype> m_firstSheet; // per page
    QFont m_font;
    qreal m_pointSize = 0;
    qreal m_lineHeight = 0; // points
    qreal m_ascent = 0;     // points
    int m_linesPerSheet = 1;
    QSizeF m_printable;
};

// Writes the sheets into a PDF file, replaced only when complete: stopping the
// work leaves the file as it was. False when stopped. Throws UserError.
bool saveDispatchListPdf(const DispatchListSheets& sheets, const QString& path, const QString& title,
                         const DispatchListSheets::Progress& progress = {});
bool saveDispatchListPdf(const QList<QStringList>& pages, const QString& path, const QString& title,
                         const DispatchListSheets::Progress& progress = {});
