/*
 * Shows a dispatch list as sheets in a dialog and sends those same sheets to the default printer
 * or to a PDF file. The dialog gets either finished pages or a DispatchList still being composed.
 * In the second case composeStep runs one step in the constructor, then composeNextStep queues
 * further steps through the event loop. After each step m_sheets is rebuilt, and print and PDF
 * stay disabled until the list is finished. build connects the SheetView to m_sheets through a
 * paint callback, and printing and saving run inside withProgress, which locks the toolbar and
 * lets a progress window stop the work between pages.
 */
#include "documents/dispatch_list_preview.h"

#include "core/errors.h"
#include "documents/dispatch_list.h"
#include "documents/document_dialogs.h"
#include "documents/document_messages.h"
#include "documents/file_writing.h"
#include "widgets/handler_guard.h"
#include "widgets/messenger.h"
#include "widgets/progress_window.h"
#include "widgets/sheet_view.h"

#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScopeGuard>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

// A painter is begun and ended for each page, so every page becomes a separate print job that may
// span several sheets. Progress is asked only after a job has ended, so stopping after page 3 of
// 10 leaves three jobs sent.
void printDispatchList(const DispatchListSheets& sheets, QPrinter& printer,
                       const DispatchListSheets::Progress& progress) {
    printer.setDocName(QString());
    for (qsizetype p = 0; p < sheets.pages().size(); ++p) {
        QPainter painter;
        if (!painter.begin(&printer))
            throw UserError(document_messages::kPrinterRefused);
        // No progress callback is passed to paintPages, so a job is never cut off midway; stopping
        // is only checked between jobs.
        sheets.paintPages(painter, p, 1);
        // end reports whether the finished job was accepted; when it fails, the jobs for earlier
        // pages have already gone out.
        if (!painter.end())
            throw UserError(document_messages::kPrintingFailed);
        if (progress && !progress(p + 1))
            return;
    }
}

namespace {

// Composing this many items takes some milliseconds: the window answers between steps.
constexpr int kItemsPerStep = 1000;

} // namespace

DispatchListPreview::DispatchListPreview(const QList<QStringList>& pages, const QString& title,
                                         Messenger& messenger, QWidget* parent)
    : QDialog(parent), m_sheets(pages), m_title(title), m_messenger(messenger) {
    build();
}

// m_sheets starts from an empty page list, and composeStep replaces it before build reads its
// count. build must run before composeNextStep, which writes into m_status and the actions. If the
// first step already finishes the list, m_composing is null and no step is queued. A throw from
// the first step leaves the constructor.
DispatchListPreview::DispatchListPreview(std::unique_ptr<DispatchList> composing, const QString& title,
                                         Messenger& messenger, QWidget* parent)
    : QDialog(parent), m_composing(std::move(composing)), m_sheets(QList<QStringList>()), m_title(title),
      m_messenger(messenger) {
    composeStep();
    build();
    if (m_composing)
        composeNextStep();
}

DispatchListPreview::~DispatchListPreview() = default;

void DispatchListPreview::composeStep() {
    // compose works through up to kItemsPerStep more items and returns whether any remain. While
    // items remain, the sheets are laid out from the pages so far; after that they come from
    // finish. Each step lays out all pages again, not just the new ones.
    const bool more = m_composing->compose(kItemsPerStep);
    m_sheets = DispatchListSheets(more ? m_composing->pagesSoFar() : m_composing->finish());
    if (!more)
        m_composing.reset();
}

// The next step runs from the event loop once the events waiting are handled.
void DispatchListPreview::composeNextStep() {
    m_status->setText(document_messages::composingList(m_composing->composed(), m_composing->itemCount()));
    m_printAction->setEnabled(false);
    m_pdfAction->setEnabled(false);
    // A zero-delay timer with this as its context runs after the pending events, so the window
    // repaints and answers input between steps. The callback is dropped if the dialog is destroyed
    // first.
    QTimer::singleShot(0, this, [this] {
        if (!guarded(m_messenger, this, [&] { composeStep(); })) {
            reject(); // a list that could not be composed whole is not shown in part
            return;
        }
        // The sheet count grows with each step, so the view and the label are updated before
        // deciding whether to go on.
        m_view->setSheetCount(int(m_sheets.count()));
        showSheetNumber();
        if (m_composing) {
            composeNextStep();
            return;
        }
        m_status->clear();
        m_printAction->setEnabled(true);
        m_pdfAction->setEnabled(true);
    });
}

void DispatchListPreview::build() {
    setObjectName("DispatchListPreview");
    setWindowTitle("Печать списка: " + m_title);
    resize(1000, 760);

    m_view = new SheetView(this);
    m_view->setObjectName("preview");
    connect(m_view, &SheetView::currentSheetChanged, this, &DispatchListPreview::showSheetNumber);

    // m_tools is kept so that withProgress can lock the whole toolbar during long work.
    auto* tools = m_tools = new QToolBar(this);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Creates a text action with an object name and connects it, with this as context, to either a
    // member slot or a lambda.
    auto add = [&](const char* name, const QString& text, auto slot) {
        QAction* action = tools->addAction(text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    m_printAction = add("printAction", "Печать", &DispatchListPreview::printPages);
    m_printAction->setShortcut(QKeySequence::Print);
    m_pdfAction = add("pdfAction", "Сохранить в PDF…", &DispatchListPreview::savePdf);
    tools->addSeparator();
    add("firstSheetAction", "|◄", [this] { m_view->showSheet(0); });
    add("previousSheetAction", "◄", [this] { m_view->showSheet(m_view->currentSheet() - 1); });
    m_sheetLabel = new QLabel(tools);
    m_sheetLabel->setObjectName("sheetLabel");
    tools->addWidget(m_sheetLabel);
    add("nextSheetAction", "►", [this] { m_view->showSheet(m_view->currentSheet() + 1); });
    add("lastSheetAction", "►|", [this] { m_view->showSheet(m_view->sheetCount() - 1); });
    tools->addSeparator();
    add("fitWidthAction", "По ширине", [this] { m_view->fitToWidth(); });
    add("fitSheetAction", "Лист целиком", [this] { m_view->fitSheet(); });
    add("zoomInAction", "Крупнее", [this] { m_view->zoomIn(); });
    add("zoomOutAction", "Мельче", [this] { m_view->zoomOut(); });
    tools->addSeparator();
    add("closeAction", "Закрыть", &QDialog::reject);

    m_status = new QLabel(this);
    m_status->setObjectName("status");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tools);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_status);

    // The paper is the whole sheet; the lines start at its margins.
    const QPageLayout page = DispatchListSheets::pageLayout();
    // The top left of the paint rect, in points, is the margin. The view draws the whole paper, so
    // the painter is moved by the margin times the scale before paint draws at the origin. For
    // example, a 30 point margin at 2 pixels per point shifts by 60 pixels.
    const QPointF margin = page.paintRect(QPageLayout::Point).topLeft();
    m_view->setSheets(int(m_sheets.count()), page.fullRect(QPageLayout::Point).size(),
                      [this, margin](QPainter& painter, int sheet, qreal pixelsPerPoint) {
                          painter.translate(margin * pixelsPerPoint);
                          // The callback reads the member at paint time, so after each composing
                          // step it paints the newest layout.
                          m_sheets.paint(painter, sheet, pixelsPerPoint);
                      });
    m_view->setFocus();
}

void DispatchListPreview::showSheetNumber() {
    // currentSheet is zero-based and is shown from 1. The trailing ellipsis marks that more sheets
    // may still follow while composing.
    m_sheetLabel->setText(QStringLiteral(" Лист %1 из %2%3 ")
                              .arg(m_view->currentSheet() + 1)
                              .arg(m_view->sheetCount())
                              .arg(m_composing ? QStringLiteral("…") : QString()));
}

void DispatchListPreview::printPages() {
    if (QPrinterInfo::defaultPrinter().isNull()) {
        m_messenger.error(this, document_messages::kNoPrinterForList);
        return;
    }
    // accept follows both a full run and a stop from the progress window; only an error caught by
    // guarded keeps the dialog open.
    if (!guarded(m_messenger, this, [&] {
            QPrinter printer(QPrinter::HighResolution);
            withProgress("Печать списка", [&](const DispatchListSheets::Progress& progress) {
                printDispatchList(m_sheets, printer, progress);
            });
        }))
        return;
    accept();
}

void DispatchListPreview::savePdf() {
    const QString path = document_commands::askPdfPath(this, "Сохранить список в PDF", m_title);
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty())
        return;
    guarded(m_messenger, this, [&] {
        withProgress("Сохранение списка в PDF", [&](const DispatchListSheets::Progress& progress) {
            // A false result means the user stopped the work, and then no message is given.
            if (saveDispatchListPdf(m_sheets, path, m_title, progress)) {
                const QString done = document_messages::pdfSaved(m_sheets.count(), path);
                m_status->setText(done);
                emit reported(done);
            }
        });
    });
}

void DispatchListPreview::withProgress(const QString& label,
                                       const std::function<void(const DispatchListSheets::Progress&)>& work) {
    ProgressWindow progress(this, label);
    // The progress window lets events through: no second command may start meanwhile.
    m_tools->setEnabled(false);
    // The guard turns the toolbar back on even when work throws, so the dialog stays usable after
    // an error is shown.
    const auto enableTools = qScopeGuard([this] { m_tools->setEnabled(true); });
    // Progress is counted in pages, not sheets: with 40 pages, finishing the tenth calls
    // advance(10, 40).
    const qsizetype total = m_sheets.pages().size();
    work([&progress, total](qsizetype done) { return progress.advance(done, total); });
}
