#pragma once

#include "documents/envelopes_pdf.h"

#include <QDialog>
#include <QList>
#include <functional>

class Messenger;
class QLabel;
class QPrinter;
class QScrollArea;
class QSpinBox;
class QToolBar;

// Prints the envelopes on a printer as one job, an envelope per sheet. Throws
// UserError when the printer refuses the job.
void printEnvelopes(const EnvelopePainter& painter, const QList<Envelope>& envelopes, QPrinter& printer,
                    const EnvelopePainter::Progress& progress = {});

// The print preview of envelopes: one envelope at a time, painted when it is
// looked at, so that a list of any length opens at once; go to an envelope by
// its number, zoom, print on the default printer, save as PDF.
class EnvelopePreview : public QDialog {
    Q_OBJECT
public:
    // title names the document, e.g. "Конверты, список 12"; it is the proposed PDF file name.
    EnvelopePreview(const EnvelopePainter& painter, const QList<Envelope>& envelopes, const QString& title,
                    Messenger& messenger, QWidget* parent = nullptr);

    int currentEnvelope() const { return m_current; } // from 1
    double zoom() const { return m_zoom; }
    // The picture of the envelope shown, as painted last.
    QLabel* page() const { return m_page; }

public slots:
    void showEnvelope(int number);
    void setZoom(double zoom);
    void printAll();
    void savePdf();

signals:
    // What was done, for the status bar of the window that opened the preview.
    void reported(const QString& text);

private:
    void withProgress(const QString& label,
                      const std::function<void(const EnvelopePainter::Progress&)>& work);

    EnvelopePainter m_painter;
    QList<Envelope> m_envelopes;
    QString m_title;
    Messenger& m_messenger;
    int m_current = 0;
    double m_zoom = 1;
    QToolBar* m_tools = nullptr;
    QSpinBox* m_number = nullptr;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_page = nullptr;
};
