/*
 * Shows and edits the printer calibration of every envelope format in the layout. One calibration
 * per format is kept in m_calibrations, indexed like the combo box and m_layout.formats.
 * showFormat stores the spin boxes' values for the format that was shown before it loads the next
 * one. OK writes every format to QSettings and closes only if the settings report no error. Test
 * prints and test PDFs use the values currently entered, even ones not yet saved, so the user can
 * try a correction before keeping it.
 */
#include "documents/envelope_calibration_dialog.h"

#include "core/errors.h"
#include "documents/document_messages.h"
#include "documents/envelope_calibration.h"
#include "documents/envelopes_pdf.h"
#include "documents/file_writing.h"
#include "widgets/handler_guard.h"
#include "widgets/messenger.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

EnvelopeCalibrationDialog::EnvelopeCalibrationDialog(const EnvelopeLayout& layout, QSettings& settings,
                                                     Messenger& messenger, QWidget* parent)
    : QDialog(parent), m_layout(layout), m_settings(settings), m_messenger(messenger) {
    setObjectName("EnvelopeCalibrationDialog");
    setWindowTitle("Калибровка принтера для конвертов");
    auto* column = new QVBoxLayout(this);
    auto* hint =
        new QLabel("Напечатайте пробный конверт, измерьте линейкой, где легли центры крестов и длину "
                   "линии, и введите поправки: сдвиг вправо и вниз в миллиметрах, масштаб в процентах.",
                   this);
    hint->setWordWrap(true);
    column->addWidget(hint);

    auto* form = new QFormLayout;
    m_format = new QComboBox(this);
    m_format->setObjectName("formatBox");
    // Items and calibrations are appended in the same order, so a combo index also indexes
    // m_calibrations and m_layout.formats.
    for (const EnvelopeFormat& f : m_layout.formats) {
        m_format->addItem(f.caption);
        m_calibrations << readEnvelopeCalibration(m_settings, f.id);
    }
    auto spin = [this](const char* name, double low, double high, double step, const QString& suffix) {
        auto* box = new QDoubleSpinBox(this);
        box->setObjectName(name);
        box->setRange(low, high);
        box->setSingleStep(step);
        // One decimal means a stored value such as dx 0.25 is shown rounded. entered() then
        // returns the rounded value, so OK can change it slightly.
        box->setDecimals(1);
        box->setSuffix(suffix);
        return box;
    };
    m_dx = spin("dxBox", -kMaxCalibrationOffsetMm, kMaxCalibrationOffsetMm, 0.1, " мм");
    m_dy = spin("dyBox", -kMaxCalibrationOffsetMm, kMaxCalibrationOffsetMm, 0.1, " мм");
    // The scale is edited as a percentage: the bounds 0.9–1.1 become 90–110 %.
    m_scale = spin("scaleBox", kMinCalibrationScale * 100, kMaxCalibrationScale * 100, 0.1, " %");
    form->addRow("Формат", m_format);
    form->addRow("Сдвиг вправо", m_dx);
    form->addRow("Сдвиг вниз", m_dy);
    form->addRow("Масштаб", m_scale);
    column->addLayout(form);

    auto* test = new QHBoxLayout;
    auto* print = new QPushButton("Печать пробного конверта", this);
    print->setObjectName("testPrintButton");
    connect(print, &QPushButton::clicked, this, &EnvelopeCalibrationDialog::printTestEnvelope);
    auto* pdf = new QPushButton("Пробный конверт в PDF…", this);
    pdf->setObjectName("testPdfButton");
    connect(pdf, &QPushButton::clicked, this, &EnvelopeCalibrationDialog::saveTestEnvelopePdf);
    test->addWidget(print);
    test->addWidget(pdf);
    column->addLayout(test);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &EnvelopeCalibrationDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);

    // The connection is made after the items are added, so adding the first item does not call
    // showFormat early. The explicit call below then fills the boxes.
    connect(m_format, &QComboBox::currentIndexChanged, this, &EnvelopeCalibrationDialog::showFormat);
    showFormat(0);
}

EnvelopeCalibration EnvelopeCalibrationDialog::entered() const {
    // Turns the percentage back into a factor. For example, 101.5 % becomes 1.015.
    return {m_dx->value(), m_dy->value(), m_scale->value() / 100};
}

// Keeps what was entered for the format shown before showing another.
void EnvelopeCalibrationDialog::showFormat(int index) {
    // m_shown is -1 only on the first call, when the boxes hold nothing to keep yet.
    if (m_shown >= 0)
        m_calibrations[m_shown] = entered();
    m_shown = index;
    const EnvelopeCalibration& c = m_calibrations[index];
    m_dx->setValue(c.dx);
    m_dy->setValue(c.dy);
    m_scale->setValue(c.scale * 100);
}

void EnvelopeCalibrationDialog::accept() {
    // showFormat keeps entries only when the format changes, so the format on show must be stored
    // here, or its edits would be lost.
    m_calibrations[m_shown] = entered();
    // Writes every format, changed or not, since each write goes to its own keys.
    for (qsizetype k = 0; k < m_layout.formats.size(); ++k)
        writeEnvelopeCalibration(m_settings, m_layout.formats[k].id, m_calibrations[k]);
    // On a settings error, the dialog stays open with the entries intact, so the user can try OK
    // again.
    if (m_settings.status() != QSettings::NoError) {
        m_messenger.error(this, document_messages::kCalibrationNotSaved);
        return;
    }
    QDialog::accept();
}

void EnvelopeCalibrationDialog::printTestEnvelope() {
    // Checked before anything is painted, so with no default printer the user sees only this
    // message.
    if (QPrinterInfo::defaultPrinter().isNull()) {
        m_messenger.error(this, document_messages::kNoPrinter);
        return;
    }
    guarded(m_messenger, this, [&] {
        // Uses the values entered rather than the stored ones, so the test print shows the
        // correction being tried.
        const EnvelopePainter painter(m_layout.formats[m_shown], m_layout.fontFamily, entered());
        QPrinter printer(QPrinter::HighResolution);
        // With a full page, painting starts at the sheet's corner and not at the printable area.
        // This matches the calibration's offsets, which are measured from that corner.
        printer.setFullPage(true);
        printer.setPageLayout(painter.pageLayout());
        QPainter p;
        // begin fails when the printer does not accept the job, before any page is sent.
        if (!p.begin(&printer))
            throw UserError(document_messages::kPrinterRefused);
        painter.paintCalibration(p);
        // end reports whether the job finished. A failure here uses the shorter calibration
        // message, without the advice to print again.
        if (!p.end())
            throw UserError(document_messages::kCalibrationPrintingFailed);
    });
}

void EnvelopeCalibrationDialog::saveTestEnvelopePdf() {
    const EnvelopeFormat& format = m_layout.formats[m_shown];
    // Proposes a name built from the format id. For example, the id "C5" gives "Калибровка
    // C5.pdf".
    const QString path = QFileDialog::getSaveFileName(
        this, "Пробный конверт в PDF", "Калибровка " + format.id + ".pdf", "Файлы PDF (*.pdf)");
    // An empty path means the user cancelled the file dialog.
    if (path.isEmpty())
        return;
    guarded(m_messenger, this, [&] {
        requireRegularOrNew(path);
        saveCalibrationPdf(EnvelopePainter(format, m_layout.fontFamily, entered()), path);
    });
}
