#pragma once

#include "documents/dispatch_list_pdf.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>

class DispatchList;
class Messenger;
class QLabel;
class QPrinter;
class QToolBar;
class SheetView;

// Prints each page as a print job of its own, as the post's forms are fed page by
// page; the job has no title. The printer keeps its own settings: the sheets are
// fitted into its printable area, so it prints the same sheets as the preview.
// Pages already printed when the work is stopped stay printed. Throws UserError
// when the printer refuses a job.
void printDispatchList(const DispatchListSheets& sheets, QPrinter& printer,
                       const DispatchListSheets::Progress& progress = {});

// The print preview of a dispatch list: the user looks at the sheets, then prints
// them on the default printer or saves them as PDF. A sheet is painted only when
// it comes into view, so a list of any length opens at its first sheet at once.
class DispatchListPreview : public QDialog {
    Q_OBJECT
public:
    // title names the document, e.g. "Список 12"; it is the proposed PDF file name.
    DispatchListPreview(const QList<QStringList>& pages, const QString& title, Messenger& messenger,
                        QWidget* parent = nullptr);
    // A list whose composition has begun: the preview composes its first items at
    // once and opens at the first sheet, then composes the rest a step at a time
    // while it is looked at. Printing and saving wait until the list is complete.
    // Throws UserError when the first step fails.
    DispatchListPreview(std::unique_ptr<DispatchList> composing, const QString& title, Messenger& messenger,
                        QWidget* parent = nullptr);
    ~DispatchListPreview() override;

    bool complete() const { return !m_composing; }

    SheetView* sheetView() const { return m_view; }
    const DispatchListSheets& sheets() const { return m_sheets; }

public slots:
    void printPages();
    void savePdf();

signals:
    // What was done, for the status bar of the window that opened the preview.
    void reported(const QString& text);

private:
    void build();
    void composeStep();
    void composeNextStep();
    void showSheetNumber();
    // Runs work with a progress window over the pages that can stop it.
    void withProgress(const QString& label,
                      const std::function<void(const DispatchListSheets::Progress&)>& work);

    std::unique_ptr<DispatchList> m_composing; // while the list is being composed
    DispatchListSheets m_sheets;
    QString m_title;
    Messenger& m_messenger;
    SheetView* m_view = nullptr;
    QLabel* m_sheetLabel = nullptr;
    QLabel* m_status = nullptr;
    QToolBar* m_tools = nullptr;
    QAction* m_printAction = nullptr;
    QAction* m_pdfAction = nullptr;
};
