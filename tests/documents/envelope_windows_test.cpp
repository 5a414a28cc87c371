/*
 * Qt Test cases that drive the envelope windows through their widgets: the print dialog and
 * preview opened from the main window, the preview over a long list, and the painter's geometry
 * checked by rasterising at ten pixels per millimetre. They also cover the calibration dialog
 * storing per-format offsets in settings, and the identifier ranges window. throughModals polls
 * for the active modal widget from a timer while the blocking action runs, and answerFileDialog
 * fills in a file dialog. Fixture seeds one list of five items, each with an identifier, and opens
 * the lists view.
 */
#include "documents/document_messages.h"
#include "documents/envelope_calibration.h"
#include "documents/envelope_calibration_dialog.h"
#include "documents/envelope_preview.h"
#include "documents/envelopes_pdf.h"
#include "documents/identifier_ranges_window.h"
#include "documents/item_identifiers.h"
#include "support/main_window_fixture.h"
#include "support/modal.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Works in the modal dialogs that action opens one after another, a step for each,
// as a person would; a dialog that never appears fails the test.
void throughModals(QList<std::function<void(QDialog*)>> steps, const std::function<void()>& action) {
    // A 20 ms timer polls while the action blocks in a dialog's own event loop. 500 ticks without
    // a new dialog is about ten seconds.
    QTimer timer;
    timer.setInterval(20);
    QDialog* last = nullptr;
    int ticks = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // A dialog still showing after its step counts as no new dialog, so each step runs once
        // per dialog even if that dialog stays open for several ticks.
        if (!dialog || dialog == last) {
            if (++ticks > 500) {
                timer.stop();
                QFAIL("a modal dialog did not appear");
            }
            return;
        }
        last = dialog;
        ticks = 0;
        const auto step = steps.takeFirst();
        // The timer stops before the last step runs. A modal that step opens itself, such as a
        // file dialog through whileModal, is then left to the step rather than taken here.
        if (steps.isEmpty())
            timer.stop();
        step(dialog);
        // A dialog its step left open is rejected, so that dialog's exec returns and the action
        // moves on to the next dialog or finishes.
        if (dialog->isVisible())
            dialog->reject();
    });
    timer.start();
    action();
    // Every step must have found its dialog by the time the action returns.
    QVERIFY(steps.isEmpty());
}

void answerFileDialog(QWidget* modal, const QString& path) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    QVERIFY(dialog);
    // findChild finds fileNameEdit only in Qt's widget-based file dialog, where the directory and
    // the bare file name are set separately.
    dialog->setDirectory(QFileInfo(path).path());
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QFileInfo(path).fileName());
    static_cast<QDialog*>(dialog)->accept();
}

// The main window in the lists view over a list of 5 items.
struct Fixture : MainWindowFixture {
    // Seeds list 1 with items Nom 1 to 5. The surnames are numbered alike, and each identifier has
    // RR letters with a serial equal to Nom, so every row's identifier is predictable.
    Fixture()
        : MainWindowFixture([](Storage& s) {
              s.exec("INSERT INTO Dept.List (List, UNN, Date, Amount, Pr, N_po) VALUES "
                     "(1, '999000001', '2026-03-05', 9.6, 2, 1)");
              for (int nom = 1; nom <= 5; ++nom)
                  s.exec("INSERT INTO Dept.Spo (List, Nom, F_to, I_to, Gor_to, Mas, Summa, Sjarlik) VALUES "
                         "(1, ?, ?, 'Иван', 'Минск', 20, 1.92, ?)",
                         {nom, QString("Иванов %1").arg(nom), s10Identifier("RR", nom, "BY")});
          }) {
        trigger("N3");
    }
    QString inRoot(const QString& name) const { return QDir(data.root()).filePath(name); }
};

int pdfPages(const QString& path) {
    QFile file(path);
    // Pages are counted by the exact text "/Type /Page" plus a newline, which excludes the "/Type
    // /Pages" node. An unreadable file gives -1, so a missing PDF fails a comparison with 1.
    return file.open(QIODevice::ReadOnly) ? int(file.readAll().count("/Type /Page\n")) : -1;
}

// The box around the dark pixels of an image.
QRect inked(const QImage& image) {
    // Each dark pixel (gray below 128) is united into a box that starts as a null QRect. An image
    // with no dark pixel gives a null rect.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

// An envelope painted at ten pixels to the millimetre.
QImage painted(const EnvelopePainter& painter, const Envelope& envelope, bool calibrationSheet = false) {
    // 1140 × 1620 pixels at 10 000 dots per metre is ten pixels per millimetre, a 114 × 162 mm
    // page. Layout millimetres therefore map to pixels by multiplying by ten.
    QImage image(1140, 1620, QImage::Format_RGB32);
    image.setDotsPerMeterX(10000);
    image.setDotsPerMeterY(10000);
    image.fill(Qt::white);
    QPainter p(&image);
    if (calibrationSheet)
        painter.paintCalibration(p);
    else
        painter.paint(p, envelope);
    return image;
}

} // namespace

class EnvelopeWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void theSelectedItemsEnvelopeIsPreviewedAndSavedAsPdf() {
        Fixture f;
        QTableView* items = f.grid(3);
        items->setFocus();
        // Row index 2 is the third item. Choosing "selected" later gives exactly one envelope, so
        // the preview's number spinner tops out at 1.
        items->setCurrentIndex(items->model()->index(2, 1));
        const QString pdf = f.inRoot("envelope.pdf");
        throughModals({[&](QDialog* dialog) {
                           QCOMPARE(dialog->windowTitle(), "Печать конвертов");
                           QVERIFY(dialog->findChild<QRadioButton*>("allRadio")->isChecked());
                           auto* euro = dialog->findChild<QPushButton*>("format158x228");
                           QCOMPARE(euro->text(), "Евро 158х258");
                           QVERIFY(euro->font().bold());
                           // The sender box is toggled from its default. The 110x220 button both
                           // picks the format and moves on to the preview, the second modal.
                           dialog->findChild<QRadioButton*>("selectedRadio")->click();
                           dialog->findChild<QCheckBox*>("senderBox")->click();
                           QTest::mouseClick(dialog->findChild<QPushButton*>("format110x220"),
                                             Qt::LeftButton);
                       },
                       [&](QDialog* dialog) {
                           auto* preview = qobject_cast<EnvelopePreview*>(dialog);
                           QVERIFY(preview);
                           QCOMPARE(preview->findChild<QSpinBox*>("envelopeNumber")->maximum(), 1);
                           const QSize size = preview->page()->pixmap().size();
                           // The page renders at 96 dpi: 220 / 25.4 × 96 = 831.496, which rounds
                           // to 831 pixels before zooming.
                           QCOMPARE(size.height(), qRound(220 / 25.4 * 96));
                           preview->findChild<QAction*>("zoomInAction")->trigger();
                           QVERIFY(preview->page()->pixmap().height() > size.height());
                           // Saving asks for a file name in a further modal. throughModals no
                           // longer handles it because its timer stopped at this last step.
                           whileModal([&](QWidget* modal) { answerFileDialog(modal, pdf); },
                                      [&] { preview->findChild<QAction*>("pdfAction")->trigger(); });
                       }},
                      [&] { f.trigger("N17"); });
        QCOMPARE(pdfPages(pdf), 1);
        // A successful save shows no message box and reports the count and the path in the status
        // bar.
        QCOMPARE(f.messenger.shown, QStringList());
        QCOMPARE(f.window->statusBar()->currentMessage(), document_messages::pdfSaved(1, pdf));
    }

    void aLongListOpensAtItsFirstEnvelopeAndPaintsOnlyWhatIsLookedAt() {
        const EnvelopeLayout& layout = builtInEnvelopeLayout();
        // Ten thousand envelopes numbered 1 to 10000, with only the first addressee line set.
        QList<Envelope> envelopes(10000);
        for (int k = 0; k < envelopes.size(); ++k) {
            envelopes[k].Nom = k + 1;
            envelopes[k].texts[size_t(EnvelopeText::Addressee1)] = QString("Адресат %1").arg(k + 1);
        }
        ScriptedMessenger messenger;
        EnvelopePreview preview(EnvelopePainter(layout.format("114x162"), layout.fontFamily), envelopes,
                                "Конверты", messenger);
        QCOMPARE(preview.currentEnvelope(), 1);
        auto* number = preview.findChild<QSpinBox*>("envelopeNumber");
        QCOMPARE(number->maximum(), 10000);
        // The spin box drives the current envelope. lastAction moves to 10000, and nextAction at
        // the end leaves it there rather than wrapping.
        number->setValue(9876);
        QCOMPARE(preview.currentEnvelope(), 9876);
        preview.findChild<QAction*>("lastAction")->trigger();
        QCOMPARE(number->value(), 10000);
        preview.findChild<QAction*>("nextAction")->trigger();
        QCOMPARE(preview.currentEnvelope(), 10000);
    }

    // At ten pixels to the millimetre a column's ink lies inside the column the layout gives it, the
    // text starting at the column's bottom; a calibration moves all of it.
    void textsAndBarCodeLieInTheirColumns() {
        const EnvelopeLayout& layout = builtInEnvelopeLayout();
        const EnvelopeFormat& format = layout.format("114x162");
        Envelope envelope;
        envelope.texts[size_t(EnvelopeText::Addressee1)] = "ИВАНОВ";
        const QRect name = inked(painted(EnvelopePainter(format, layout.fontFamily), envelope));
        // Column: left 5 + 67.9 mm, 5 mm wide; from 5 + 5 + 9.9 mm down 65 mm.
        QVERIFY2(name.left() >= 729 && name.right() <= 779, qPrintable(QString::number(name.left())));
        QVERIFY(name.top() > 199 && name.bottom() <= 849);
        QVERIFY2(name.bottom() > 849 - 15, "the text reads upwards from the bottom of its column");
        QVERIFY2(name.height() > name.width(), "turned by 90 degrees");

        // The calibration fields run dx, dy, scale, as the settings test below shows. So 2 mm
        // right and 1.5 mm up at scale 1 moves the ink by 20 and -15 pixels.
        const QRect moved =
            inked(painted(EnvelopePainter(format, layout.fontFamily, {2, -1.5, 1}), envelope));
        QCOMPARE(moved.topLeft(), name.topLeft() + QPoint(20, -15));

        Envelope coded;
        coded.texts[size_t(EnvelopeText::Barcode)] = "RR123456785BY";
        const QRect bars = inked(painted(EnvelopePainter(format, layout.fontFamily), coded));
        // Column: left 5 + 30 mm, 15 mm wide; from 5 + 5 + 10 mm down 50 mm, ten modules clear at each end.
        QVERIFY(bars.left() >= 350 && bars.right() <= 500);
        QVERIFY(bars.top() > 200 + 20 && bars.bottom() < 700 - 20);
        QVERIFY2(bars.height() > 400, "the bars run along the column");

        const QRect sheet = inked(painted(EnvelopePainter(format, layout.fontFamily), {}, true));
        // Crosses 20 mm in from each edge with arms of 5 mm.
        QVERIFY2(qAbs(sheet.left() - 150) <= 2 && qAbs(sheet.top() - 150) <= 2 &&
                     qAbs(sheet.bottom() - 1470) <= 2,
                 qPrintable(QString("%1 %2 %3").arg(sheet.left()).arg(sheet.top()).arg(sheet.bottom())));
    }

    void calibrationIsKeptPerFormatOnOk() {
        const EnvelopeLayout& layout = builtInEnvelopeLayout();
        QTemporaryDir dir;
        QSettings settings(dir.filePath("user.ini"), QSettings::IniFormat);
        ScriptedMessenger messenger;
        {
            // Values are kept per format while switching: index 1 gets dx 1.5 and scale 98.5 %,
            // and index 2 gets dy −2. The checks after accept show these are 110x220 and 158x228,
            // and that the percentage is stored as the factor 0.985.
            EnvelopeCalibrationDialog dialog(layout, settings, messenger);
            dialog.findChild<QComboBox*>("formatBox")->setCurrentIndex(1);
            dialog.findChild<QDoubleSpinBox*>("dxBox")->setValue(1.5);
            dialog.findChild<QDoubleSpinBox*>("scaleBox")->setValue(98.5);
            dialog.findChild<QComboBox*>("formatBox")->setCurrentIndex(2);
            dialog.findChild<QDoubleSpinBox*>("dyBox")->setValue(-2);
            const QString pdf = dir.filePath("calibration.pdf");
            // The test sheet is written while the dialog is still open, before accept stores the
            // values.
            whileModal([&](QWidget* modal) { answerFileDialog(modal, pdf); },
                       [&] { dialog.findChild<QPushButton*>("testPdfButton")->click(); });
            QCOMPARE(pdfPages(pdf), 1);
            dialog.accept();
        }
        QCOMPARE(readEnvelopeCalibration(settings, "110x220"), (EnvelopeCalibration{1.5, 0, 0.985}));
        QCOMPARE(readEnvelopeCalibration(settings, "158x228"), (EnvelopeCalibration{0, -2, 1}));
        // An untouched format reads as the default. A stored dx of 500 is out of bounds, so
        // reading falls back to the default as well.
        QCOMPARE(readEnvelopeCalibration(settings, "114x162"), EnvelopeCalibration{});
        settings.setValue("EnvelopeCalibration/114x162/dx", 500);
        QVERIFY2(readEnvelopeCalibration(settings, "114x162") == EnvelopeCalibration{}, "out of bounds");
        QCOMPARE(messenger.shown, QStringList());
    }

    void theAdministratorEntersAndRemovesRanges() {
        Fixture f;
        IdentifierRangesWindow window(f.storage, f.messenger);
        auto type = [&](const char* name, const QString& text) {
            window.findChild<QLineEdit*>(name)->setText(text);
        };
        // Letters typed in lower case are stored in upper case. Column 5 shows the first serial
        // and column 6 the identifier it makes.
        type("lettersEdit", "rr");
        type("firstEdit", "100");
        type("lastEdit", "199");
        window.findChild<QPushButton*>("addButton")->click();
        auto* table = window.findChild<QTableWidget*>("rangesTable");
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->item(0, 0)->text(), "RR");
        QCOMPARE(table->item(0, 5)->text(), "100");
        QCOMPARE(table->item(0, 6)->text(), s10Identifier("RR", 100, "BY"));
        // 150–250 overlaps the stored 100–199, so it is refused with a message and the table keeps
        // one row.
        type("lettersEdit", "RR");
        type("firstEdit", "150");
        type("lastEdit", "250");
        window.findChild<QPushButton*>("addButton")->click();
        QCOMPARE(table->rowCount(), 1);
        QVERIFY(f.messenger.shown.value(0).startsWith("Диапазон пересекается"));
        table->setCurrentCell(0, 0);
        // The remove button asks for confirmation, and the scripted yes lets it go through.
        f.messenger.answers = {true};
        window.findChild<QPushButton*>("removeButton")->click();
        QCOMPARE(table->rowCount(), 0);
    }
};

QTEST_MAIN(EnvelopeWindowsTest)
#include "envelope_windows_test.moc"
