/*
 * Lays out dispatch list pages directly on a paged device, prints them as one job per page, writes
 * them to PDF, and previews them in a dialog built on QPrintPreviewWidget. DispatchListPainter
 * measures the font against the device it is built for, so each caller builds one for its own
 * device: the printer, the PDF writer or the preview's printer. paint starts new sheets through
 * newPage on that same device, so the painter passed in must be active on it. The dialog keeps its
 * own printer, which only the preview widget paints on; printing and saving each create a fresh
 * device.
 */
#include "documents/dispatch_list_printer.h"

#include "core/common.h"
#include "core/errors.h"
#include "core/messenger.h"
#include "documents/file_writing.h"
#include "documents/wait_cursor.h"

#include <QFileDialog>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QSaveFile>
#include <QToolBar>
#include <QVBoxLayout>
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
    // The typewriter hint and fixed pitch let font matching fall back to another monospace font
    // when the named family is missing, so columns still line up.
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSizeF(pointSize);
    return font;
}

} // namespace

DispatchListPainter::DispatchListPainter(const QList<QStringList>& pages, QPagedPaintDevice& device)
    : m_device(device), m_font(dispatchListFont(kNominalPointSize)) {
    // widest starts at kPrintLineWidth, so the font is fitted to at least that many characters
    // even when every line is shorter; only longer lines shrink it further.
    qsizetype widest = kPrintLineWidth;
    for (const QStringList& page : pages)
        for (const QString& line : page)
            widest = std::max(widest, line.size());
    // In a fixed-pitch font every character has the same advance, so a row of M's of this length
    // measures any line of that length.
    const QString widestLine(widest, u'M');
    QFontMetricsF metrics(m_font, &device);
    // Shrinks the font by 2% per pass until the line fits the device width in device pixels; for
    // example, 8.25 becomes 8.085, then about 7.923. The 1 point floor ends the loop on a device
    // too narrow for any size.
    while (metrics.horizontalAdvance(widestLine) > device.width() && m_font.pointSizeF() > 1) {
        m_font.setPointSizeF(m_font.pointSizeF() * 0.98);
        metrics = QFontMetricsF(m_font, &device);
    }
    m_lineHeight = metrics.lineSpacing();
    m_ascent = metrics.ascent();
    // The count is the whole number of line heights in the device height, at least one so that
    // paging always moves forward; for example, 3300 pixels at 50 per line gives 66.
    m_linesPerSheet = std::max(1, int(device.height() / m_lineHeight));
}

bool DispatchListPainter::paint(QPainter& painter, const QList<QStringList>& pages,
                                const Progress& progress) const {
    painter.setFont(m_font);
    painter.setPen(Qt::black);
    // Every page except the first starts on a new sheet, and the first uses the device's current
    // sheet. Progress is asked only after a whole page, so a stop never leaves a page half
    // painted.
    for (qsizetype p = 0; p < pages.size(); ++p) {
        if (p > 0)
            m_device.newPage();
        int row = 0;
        for (const QString& line : pages[p]) {
            // A page longer than a sheet continues on a new sheet from row zero.
            if (row == m_linesPerSheet) {
                m_device.newPage();
                row = 0;
            }
            // The baseline is the row's top plus the ascent, so the first line's letters stay
            // inside the top of the paintable area.
            painter.drawText(QPointF(0, row * m_lineHeight + m_ascent), line);
            ++row;
        }
        if (progress && !progress(p + 1))
            return false;
    }
    return true;
}

void printDispatchList(const QList<QStringList>& pages, QPrinter& printer,
                       const DispatchListPainter::Progress& progress) {
    printer.setDocName(QString());
    // The layout is measured once against the printer and reused for each job. paint gets a
    // one-page list, so each job starts on its own first sheet.
    const DispatchListPainter sheets(pages, printer);
    for (qsizetype p = 0; p < pages.size(); ++p) {
        QPainter painter;
        if (!painter.begin(&printer))
            throw UserError("Принтер не принял задание печати. Проверьте принтер и повторите печать.");
        sheets.paint(painter, {pages[p]});
        if (!painter.end())
            throw UserError(
                "Печать прервана: принтер сообщил об ошибке. Проверьте принтер и повторите печать.");
        if (progress && !progress(p + 1))
            return;
    }
}

void saveDispatchListPdf(const QList<QStringList>& pages, const QString& path, const QString& title,
                         const DispatchListPainter::Progress& progress) {
    // QSaveFile writes to a temporary file and replaces path only at commit. Leaving before
    // commit, by a stop or by a throw, discards what was written.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw UserError(fileWriteError(path, file.errorString()));
    {
        // The inner block ends the writer and painter before commit, so nothing is written to the
        // file after it has been committed.
        QPdfWriter writer(&file);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Tarvella"));
        // The layout has to be set before DispatchListPainter is built, because the painter
        // measures the writer's width and height.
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

DispatchListPreview::DispatchListPreview(const QList<QStringList>& pages, const QString& title,
                                         Messenger& messenger, QWidget* parent)
    : QDialog(parent), m_pages(pages), m_title(title), m_messenger(messenger),
      m_previewPrinter(new QPrinter(QPrinter::HighResolution)) {
    setObjectName("DispatchListPreview");
    setWindowTitle("Печать списка: " + title);
    resize(1000, 760);

    m_preview = new QPrintPreviewWidget(m_previewPrinter, this);
    m_preview->setObjectName("preview");
    // The printer passed in is the preview's own, so the layout fits its page size and resolution.
    // Each request lays out and paints the whole list again.
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        WaitCursor busy; // a long list takes a while to lay out
        const DispatchListPainter sheets(m_pages, *printer);
        QPainter painter(printer);
        sheets.paint(painter, m_pages);
    });
    connect(m_preview, &QPrintPreviewWidget::previewChanged, this, &DispatchListPreview::showSheetNumber);

    auto* tools = new QToolBar(this);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto add = [&](const char* name, const QString& text, auto slot) {
        QAction* action = tools->addAction(text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add("printAction", "Печать", &DispatchListPreview::printPages)->setShortcut(QKeySequence::Print);
    add("pdfAction", "Сохранить в PDF…", &DispatchListPreview::savePdf);
    tools->addSeparator();
    // QPrintPreviewWidget counts pages from 1, so the label shows currentPage unchanged.
    add("previousSheetAction", "◄", [this] { m_preview->setCurrentPage(m_preview->currentPage() - 1); });
    m_sheetLabel = new QLabel(tools);
    tools->addWidget(m_sheetLabel);
    add("nextSheetAction", "►", [this] { m_preview->setCurrentPage(m_preview->currentPage() + 1); });
    tools->addSeparator();
    add("fitWidthAction", "По ширине", [this] { m_preview->fitToWidth(); });
    add("fitSheetAction", "Лист целиком", [this] { m_preview->fitInView(); });
    add("zoomInAction", "Крупнее", [this] { m_preview->zoomIn(); });
    add("zoomOutAction", "Мельче", [this] { m_preview->zoomOut(); });
    tools->addSeparator();
    add("closeAction", "Закрыть", &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tools);
    layout->addWidget(m_preview, 1);
    m_preview->fitToWidth();
}

DispatchListPreview::~DispatchListPreview() {
    // m_previewPrinter has no parent object, so it is deleted by hand, after the widget.
    delete m_preview; // it paints on the printer, which must outlive it
    delete m_previewPrinter;
}

void DispatchListPreview::showSheetNumber() {
    m_sheetLabel->setText(
        QStringLiteral(" Лист %1 из %2 ").arg(m_preview->currentPage()).arg(m_preview->pageCount()));
}

void DispatchListPreview::printPages() {
    if (QPrinterInfo::defaultPrinter().isNull()) {
        m_messenger.error(
            this, "Принтер по умолчанию не установлен. Установите принтер или сохраните список в PDF.");
        return;
    }
    // A UserError is shown and keeps the dialog open; a finished or stopped run closes it with
    // accept.
    try {
        QPrinter printer(QPrinter::HighResolution);
        withProgress("Печать списка", [&](const DispatchListPainter::Progress& progress) {
            printDispatchList(m_pages, printer, progress);
        });
    } catch (const UserError& e) {
        m_messenger.error(this, e.message());
        return;
    }
    accept();
}

void DispatchListPreview::savePdf() {
    QFileDialog dialog(this, "Сохранить список в PDF", m_title + ".pdf", "Файлы PDF (*.pdf)");
    dialog.setObjectName("pdfDialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The default suffix adds pdf to a name typed without an extension.
    dialog.setDefaultSuffix("pdf");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    try {
        withProgress("Сохранение списка в PDF", [&](const DispatchListPainter::Progress& progress) {
            saveDispatchListPdf(m_pages, dialog.selectedFiles().constFirst(), m_title, progress);
        });
    } catch (const UserError& e) {
        m_messenger.error(this, e.message());
    }
}

void DispatchListPreview::withProgress(
    const QString& label, const std::function<void(const DispatchListPainter::Progress&)>& work) {
    // The range runs from zero to the page count, matching the page counts the work reports. The
    // window appears only when the work lasts longer than half a second.
    QProgressDialog progress(label, "Прервать", 0, int(m_pages.size()), this);
    progress.setObjectName("progress");
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    WaitCursor busy;
    // For a window-modal QProgressDialog, setValue processes events, which is how a click on the
    // cancel button is seen; false then stops the work at the next page.
    work([&progress](qsizetype done) {
        progress.setValue(int(done));
        return !progress.wasCanceled();
    });
}
