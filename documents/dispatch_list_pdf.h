#pragma once

#include <QFont>
#include <QList>
#include <QStringList>
#include <functional>

class QPagedPaintDevice;
class QPainter;

// The dispatch list on sheets of paper or of a PDF file. Needs Qt's painting only,
// no window library, so that the command-line tool writes the same PDF.

// Puts the text pages of a dispatch list on paper: fixed-pitch lines, a new sheet
// for every page, and a page that is longer than a sheet continued on the next one.
class DispatchListPainter {
public:
    // Fits the font to the device: the nominal size, or smaller when the widest line
    // of any page would not fit the width of a sheet, so that no line is cut and all
    // pages of a document have the same letters.
    DispatchListPainter(const QList<QStringList>& pages, QPagedPaintDevice& device);

    // Told the number of pages done after each page; false stops the work there.
    using Progress = std::function<bool(qsizetype done)>;

    // Paints pages with a painter that is active on the device, from its current
    // sheet on, each page after the first on a new sheet. False when stopped.
    bool paint(QPainter& painter, const QList<QStringList>& pages, const Progress& progress = {}) const;

private:
    QPagedPaintDevice& m_device;
    QFont m_font;
    qreal m_lineHeight = 0;
    qreal m_ascent = 0;
    int m_linesPerSheet = 1;
};

// Writes the pages into a PDF file, replaced only when complete: stopping the work
// leaves the file as it was. Throws UserError.
void saveDispatchListPdf(const QList<QStringList>& pages, const QString& path, const QString& title,
                         const DispatchListPainter::Progress& progress = {});
