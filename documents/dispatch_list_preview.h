#pragma once

#include "documents/dispatch_list_pdf.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>

class Messenger;
class QLabel;
class QPrinter;
class QPrintPreviewWidget;
class QToolBar;

// Prints each page as a print job of its own, as the post's forms are fed page by
// page; the job has no title. Pages already printed when the work is stopped stay
// printed. Throws UserError when the printer refuses a job.
void printDispatchList(const QList<QStringList>& pages, QPrinter& printer,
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
    QToolBar* m_tools = nullptr;
};
