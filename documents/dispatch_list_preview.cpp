#include "documents/dispatch_list_preview.h"

#include "core/errors.h"
#include "documents/document_messages.h"
#include "documents/file_writing.h"
#include "widgets/handler_guard.h"
#include "widgets/messenger.h"
#include "widgets/wait_cursor.h"

#include <QFileDialog>
#include <QLabel>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

void printDispatchList(const QList<QStringList>& pages, QPrinter& printer,
                       const DispatchListPainter::Progress& progress) {
    printer.setDocName(QString());
    const DispatchListPainter sheets(pages, printer);
    for (qsizetype p = 0; p < pages.size(); ++p) {
        QPainter painter;
        if (!painter.begin(&printer))
            throw UserError(document_messages::kPrinterRefused);
        sheets.paint(painter, {pages[p]});
        if (!painter.end())
            throw UserError(document_messages::kPrintingFailed);
        if (progress && !progress(p + 1))
            return;
    }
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
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        WaitCursor busy; // a long list takes a while to lay out
        const DispatchListPainter sheets(m_pages, *printer);
        QPainter painter(printer);
        sheets.paint(painter, m_pages);
    });
    connect(m_preview, &QPrintPreviewWidget::previewChanged, this, &DispatchListPreview::showSheetNumber);

    auto* tools = m_tools = new QToolBar(this);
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
    delete m_preview; // it paints on the printer, which must outlive it
    delete m_previewPrinter;
}

void DispatchListPreview::showSheetNumber() {
    m_sheetLabel->setText(
        QStringLiteral(" Лист %1 из %2 ").arg(m_preview->currentPage()).arg(m_preview->pageCount()));
}

void DispatchListPreview::printPages() {
    if (QPrinterInfo::defaultPrinter().isNull()) {
        m_messenger.error(this, document_messages::kNoPrinterForList);
        return;
    }
    if (!guarded(m_messenger, this, [&] {
            QPrinter printer(QPrinter::HighResolution);
            withProgress("Печать списка", [&](const DispatchListPainter::Progress& progress) {
                printDispatchList(m_pages, printer, progress);
            });
        }))
        return;
    accept();
}

void DispatchListPreview::savePdf() {
    QFileDialog dialog(this, "Сохранить список в PDF", m_title + ".pdf", "Файлы PDF (*.pdf)");
    dialog.setObjectName("pdfDialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("pdf");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    guarded(m_messenger, this, [&] {
        withProgress("Сохранение списка в PDF", [&](const DispatchListPainter::Progress& progress) {
            saveDispatchListPdf(m_pages, dialog.selectedFiles().constFirst(), m_title, progress);
        });
    });
}

void DispatchListPreview::withProgress(
    const QString& label, const std::function<void(const DispatchListPainter::Progress&)>& work) {
    QProgressDialog progress(label, "Прервать", 0, int(m_pages.size()), this);
    progress.setObjectName("progress");
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    WaitCursor busy;
    // The progress window lets events through: no second command may start meanwhile.
    m_tools->setEnabled(false);
    const auto enableTools = qScopeGuard([this] { m_tools->setEnabled(true); });
    work([&progress](qsizetype done) {
        progress.setValue(int(done));
        return !progress.wasCanceled();
    });
}
