/*
 * Shows composed envelopes one at a time in a dialog, and prints or saves them as a whole.
 * printEnvelopes drives an EnvelopePainter over a printer page by page. The preview paints only
 * the current envelope into an image at screen resolution times the zoom and shows it in a label
 * inside a scroll area. Printing and PDF saving both run through withProgress, which disables the
 * toolbar while a progress window is up and gives the work a callback that reports how many
 * envelopes are done out of the total.
 */
#include "documents/envelope_preview.h"

#include "core/errors.h"
#include "documents/document_dialogs.h"
#include "documents/document_messages.h"
#include "widgets/handler_guard.h"
#include "widgets/messenger.h"
#include "widgets/progress_window.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The screen's resolution at 100 %.
constexpr double kScreenDpi = 96;
// The zoom is multiplied or divided by 1.25 per step and kept between 25 % and 400 %. For example,
// three steps in from 1 give 1.953125.
constexpr double kMinZoom = 0.25, kMaxZoom = 4, kZoomStep = 1.25;

} // namespace

void printEnvelopes(const EnvelopePainter& painter, const QList<Envelope>& envelopes, QPrinter& printer,
                    const EnvelopePainter::Progress& progress) {
    // The page layout is taken from the painter, so the sheet matches the envelope format exactly.
    printer.setFullPage(true); // the layout's positions are from the envelope's edge
    printer.setPageLayout(painter.pageLayout());
    QPainter p;
    if (!p.begin(&printer))
        throw UserError(document_messages::kPrinterRefused);
    // paintAll returns false when progress asks to stop, and the job is then aborted rather than
    // finished.
    const bool complete = painter.paintAll(p, printer, envelopes, progress);
    if (!complete)
        printer.abort();
    // A false end is reported only for a completed job; after an abort it is not treated as an
    // error.
    if (!p.end() && complete)
        throw UserError(document_messages::kPrintingFailed);
}

EnvelopePreview::EnvelopePreview(const EnvelopePainter& painter, const QList<Envelope>& envelopes,
                                 const QString& title, Messenger& messenger, QWidget* parent)
    : QDialog(parent), m_painter(painter), m_envelopes(envelopes), m_title(title), m_messenger(messenger) {
    setObjectName("EnvelopePreview");
    setWindowTitle("Печать конвертов: " + title);
    resize(900, 760);

    m_tools = new QToolBar(this);
    m_tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Adds a text-only toolbar action with an object name and connects triggered to a member
    // function or lambda of this dialog.
    auto add = [this](const char* name, const QString& text, auto slot) {
        QAction* action = m_tools->addAction(text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add("printAction", "Печать", &EnvelopePreview::printAll)->setShortcut(QKeySequence::Print);
    add("pdfAction", "Сохранить в PDF…", &EnvelopePreview::savePdf);
    m_tools->addSeparator();
    add("firstAction", "|◄", [this] { showEnvelope(1); });
    add("previousAction", "◄", [this] { showEnvelope(m_current - 1); });
    m_number = new QSpinBox(m_tools);
    m_number->setObjectName("envelopeNumber");
    // With no envelopes the range is still 1 to 1, and the label reads " из 0 ".
    m_number->setRange(1, int(std::max<qsizetype>(1, m_envelopes.size())));
    m_number->setKeyboardTracking(false); // a number typed is gone to on Enter, not at each digit
    m_tools->addWidget(m_number);
    auto* of = new QLabel(QStringLiteral(" из %1 ").arg(m_envelopes.size()), m_tools);
    m_tools->addWidget(of);
    // Connected after setRange, so the clamping of the initial value does not call showEnvelope
    // early.
    connect(m_number, &QSpinBox::valueChanged, this, &EnvelopePreview::showEnvelope);
    add("nextAction", "►", [this] { showEnvelope(m_current + 1); });
    add("lastAction", "►|", [this] { showEnvelope(int(m_envelopes.size())); });
    m_tools->addSeparator();
    add("zoomInAction", "Крупнее", [this] { setZoom(m_zoom * kZoomStep); });
    add("zoomOutAction", "Мельче", [this] { setZoom(m_zoom / kZoomStep); });
    add("actualSizeAction", "100 %", [this] { setZoom(1); });
    m_tools->addSeparator();
    add("closeAction", "Закрыть", &QDialog::reject);

    m_page = new QLabel(this);
    m_page->setObjectName("page");
    m_page->setAlignment(Qt::AlignCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_page);
    m_scroll->setWidgetResizable(true);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tools);
    layout->addWidget(m_scroll, 1);
    showEnvelope(1);
}

// Only the envelope looked at is painted.
void EnvelopePreview::showEnvelope(int number) {
    // With an empty list the label stays blank and m_current stays 0.
    if (m_envelopes.isEmpty())
        return;
    // Numbers out of range are clamped; for example, "next" on the last envelope simply repaints
    // it.
    m_current = std::clamp(number, 1, int(m_envelopes.size()));
    // Blocked so that setting the spin box does not call showEnvelope again.
    const QSignalBlocker quiet(m_number);
    m_number->setValue(m_current);
    const double dpi = kScreenDpi * m_zoom;
    const QSizeF mm = m_painter.pageLayout().fullRect(QPageLayout::Millimeter).size();
    // Pixels are millimetres / 25.4 × dpi. At 100 % a 114 × 162 mm sheet gives 431 × 612 pixels.
    QImage image(qRound(mm.width() / 25.4 * dpi), qRound(mm.height() / 25.4 * dpi), QImage::Format_RGB32);
    // The dots per metre match the dpi, so the painter's begin, which reads logicalDpiX, converts
    // millimetres at the same scale as the image size.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    m_painter.paint(painter, m_envelopes[m_current - 1]);
    painter.end();
    m_page->setPixmap(QPixmap::fromImage(image));
}

// The current envelope is repainted at the clamped zoom.
void EnvelopePreview::setZoom(double zoom) {
    m_zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    showEnvelope(m_current);
}

void EnvelopePreview::printAll() {
    // Without a default printer nothing is attempted; the message is shown and the dialog stays
    // open.
    if (QPrinterInfo::defaultPrinter().isNull()) {
        m_messenger.error(this, document_messages::kNoPrinterForEnvelopes);
        return;
    }
    // The dialog closes only when guarded returns true; otherwise it stays open for another try.
    if (!guarded(m_messenger, this, [&] {
            // At high resolution the painter converts millimetres with the printer's own dpi.
            QPrinter printer(QPrinter::HighResolution);
            printer.setDocName(m_title);
            withProgress("Печать конвертов", [&](const EnvelopePainter::Progress& progress) {
                printEnvelopes(m_painter, m_envelopes, printer, progress);
            });
        }))
        return;
    accept();
}

void EnvelopePreview::savePdf() {
    const QString path = document_commands::askPdfPath(this, "Сохранить конверты в PDF", m_title);
    // An empty path ends the command without writing anything.
    if (path.isEmpty())
        return;
    guarded(m_messenger, this, [&] {
        bool stopped = false;
        withProgress("Сохранение конвертов в PDF", [&](const EnvelopePainter::Progress& progress) {
            // The callback remembers whether progress asked to stop. saveEnvelopesPdf returns
            // normally in both cases, and only a finished file should be reported.
            saveEnvelopesPdf(m_painter, m_envelopes, path, m_title, [&](qsizetype done) {
                stopped = !progress(done);
                return !stopped;
            });
        });
        if (!stopped)
            emit reported(document_messages::pdfSaved(m_envelopes.size(), path));
    });
}

void EnvelopePreview::withProgress(const QString& label,
                                   const std::function<void(const EnvelopePainter::Progress&)>& work) {
    ProgressWindow progress(this, label);
    // The progress window lets events through: no second command may start meanwhile.
    m_tools->setEnabled(false);
    // The guard enables the tools again even when the work throws.
    const auto enableTools = qScopeGuard([this] { m_tools->setEnabled(true); });
    const qsizetype total = m_envelopes.size();
    // Each call passes the count done with the fixed total to the progress window, whose answer
    // says whether to go on.
    work([&progress, total](qsizetype done) { return progress.advance(done, total); });
}
