#pragma once

#include <QDialog>
#include <QFont>
#include <QList>
#include <QStringList>
#include <functional>

class Messenger;
class QLabel;
class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QPrintPreviewWidget;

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

// Prints each page as a print job of its own, as the post's forms are fed page by
// page; the job has no title. Pages already printed when the work is stopped stay
// printed. Throws UserError when the printer refuses a job.
void printDispatchList(const QList<QStringList>& pages, QPrinter& printer,
                       const DispatchListPainter::Progress& progress = {});

// Writes the pages into a PDF file, replaced only when complete: stopping the work
// leaves the file as it was. Throws UserError.
void saveDispatchListPdf(const QList<QStringList>& pages, const QString& path, const QString& title,
                         const DispatchListPainter::Progress& progress = {});

// The print preview of a dispatch list: the user looks at the sheets, then prints
// them on the default printer or saves them as PDF.
class DispatchListPreview : public QDialog {
    Q_OBJECT
public:
    // title names the document, e.g. "Список 12"; it is the proposed PDF file name.
    DispatchListPreview(const QList<QStringList>& pages, const QString& title, Messenger& messenger,
                        QWidget* parent = nullptr);
    ~DispatchListPreview() override;

    QPrintPreviewWidget* preview() const { return m_preview; }

public slots:
    void printPages();
    void savePdf();

private:
    void showSheetNumber();
    // Runs work with a progress window over the pages that can stop it.
    void withProgress(const QString& label,
                      const std::function<void(const DispatchListPainter::Progress&)>& work);

    QList<QStringList> m_pages;
    QString m_title;
    Messenger& m_messenger;
    QPrinter* m_previewPrinter = nullptr;
    QPrintPreviewWidget* m_preview = nullptr;
    QLabel* m_sheetLabel = nullptr;
};
