/*
 * Qt tests of the main window's document commands and of the dispatch list preview, printing and
 * PDF saving. Each command is triggered by name through the fixture ("N8" archives, "N22" exports
 * the registry, "N27" opens the preview). Questions are answered from the messenger's queued
 * answers, and file dialogs are answered from whileModal callbacks. Sheet counts are compared
 * across the preview, the saved PDF and the printer, using pdfPages to count the pages in each
 * written file.
 */
#include "core/common.h"
#include "documents/archive.h"
#include "documents/dispatch_list.h"
#include "documents/dispatch_list_preview.h"
#include "documents/document_messages.h"
#include "support/main_window_fixture.h"
#include "support/modal.h"
#include "widgets/sheet_view.h"
#include "widgets/widget_messages.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Answers a file dialog as a person does, by typing the path's file name into the
// name box of its folder; an empty path cancels the dialog.
void answerFileDialog(QWidget* modal, const QString& path) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    QVERIFY(dialog);
    if (path.isEmpty()) {
        dialog->reject();
        return;
    }
    // The folder is set first and only the bare file name is typed, so the dialog resolves the
    // name against that folder as it would for a person.
    dialog->setDirectory(QFileInfo(path).path());
    // If the edit box is absent, QVERIFY fails the test and returns from this function without
    // accepting.
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    QVERIFY(name);
    name->setText(QFileInfo(path).fileName());
    static_cast<QDialog*>(dialog)->accept();
}

// The main window in the lists view over a list of 20 items and an empty list.
struct Fixture : MainWindowFixture {
    Fixture()
        : MainWindowFixture([](Storage& s) {
              // List 1 carries Amount 38.4, which is 20 items × 1.92. List 2 has no items.
              s.exec("INSERT INTO Dept.List (List, UNN, Date, Amount, Pr, N_po) VALUES "
                     "(1, '999000001', '2026-03-05', 38.4, 2, 1), (2, '999000001', '2026-03-05', 0, 2, 1)");
              // Each surname carries its number, so the twenty rows are distinct.
              for (int nom = 1; nom <= 20; ++nom)
                  s.exec("INSERT INTO Dept.Spo (List, Nom, F_to, Gor_to, Mas, Summa) VALUES (1, ?, ?, "
                         "'Минск', 20, 1.92)",
                         {nom, QString("Иванов %1").arg(nom)});
          }) {
        // Each test starts from the lists view, where grids 2 and 3 show the lists and their
        // items.
        trigger("N3");
    }
    // Counts straight from the store, so a test can tell what the command did to the tables apart
    // from what the grids show.
    int rows(const char* table) {
        return storage.scalar(QString("SELECT COUNT(*) FROM Dept.%1").arg(table)).toInt();
    }
    // Output files go under the test root, outside the data folder that the commands write into.
    QString inRoot(const QString& name) const { return QDir(data.root()).filePath(name); }
};

// Sheets of a PDF file: its page objects.
int pdfPages(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives -1, so a missing file never passes for one with zero
    // pages.
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // The newline excludes the page tree's "/Type /Pages" entry, because there "Page" is followed
    // by "s".
    return int(file.readAll().count("/Type /Page\n"));
}

// A store with a list of that many five-line items.
struct ListStore {
    TestData data;
    Storage storage;
    qint64 listRow = 0;
    explicit ListStore(int items) {
        storage.openAll(data.dataPath());
        storage.exec("INSERT INTO Dept.List (List, UNN, Date, Amount, Pr, N_po) VALUES "
                     "(1, '999000001', '2026-03-05', 0, 2, 1)");
        // One transaction for all the inserts, so thousands of items are written in one commit.
        Storage::Transaction transaction(storage);
        for (int nom = 1; nom <= items; ++nom)
            storage.exec("INSERT INTO Dept.Spo (List, Nom, F_to, Gor_to, Mas, Summa) VALUES (1, ?, 'Иванов', "
                         "'Минск', 20, 1.92)",
                         {nom});
        transaction.commit();
        // The only list's rowid, which Lazer and begin take, rather than its List number.
        listRow = storage.scalar("SELECT rowid FROM Dept.List").toLongLong();
    }
};

// The dispatch list of a list of that many five-line items, composed from a store.
QList<QStringList> dispatchListOf(int items) {
    ListStore store(items);
    // The store is destroyed on return; the pages are returned by value and outlive it.
    return DispatchList(store.storage).Lazer(store.listRow);
}

// Sheets of the same pages as the preview shows them, as saved in a PDF and as
// printed: a printer writing files is given a new file for each job.
struct SheetCounts {
    int preview = 0, pdf = 0, printed = 0;
};
SheetCounts sheetCounts(const QList<QStringList>& pages) {
    QTemporaryDir dir;
    ScriptedMessenger messenger;
    SheetCounts counts;
    // The preview is built from finished pages, so its sheet count is final at once.
    DispatchListPreview preview(pages, "Список 1", messenger);
    counts.preview = preview.sheetView()->sheetCount();
    saveDispatchListPdf(pages, dir.filePath("list.pdf"), "Список 1");
    counts.pdf = pdfPages(dir.filePath("list.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    auto jobFile = [&](qsizetype job) { return dir.filePath(QString("job%1.pdf").arg(job)); };
    // The first job writes to job1.pdf.
    printer.setOutputFileName(jobFile(1));
    // The callback runs after each job with the count done. It names the next job's file before
    // that job starts, so every job lands in a file of its own. Returning true lets printing go
    // on.
    printDispatchList(preview.sheets(), printer, [&](qsizetype done) {
        printer.setOutputFileName(jobFile(done + 1));
        return true;
    });
    // One job per page, and a page that overflows its sheet makes its job file two pages long. For
    // example, "closing lines one line over" has 2 pages: job1 holds 1 sheet and job2 holds 2,
    // giving 3.
    for (qsizetype job = 1; job <= pages.size(); ++job)
        counts.printed += pdfPages(jobFile(job));
    return counts;
}

} // namespace

class DocumentCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void archivingAsksFirstAndEmptiesTheTablesOnOk() {
        Fixture f;
        const QString question = document_messages::kArchiveQuestion;
        // The first answer refuses, so the lists and both grids must stay as they were.
        f.messenger.answers = {false};
        f.trigger("N8");
        QCOMPARE(f.messenger.shown, QStringList{question});
        QCOMPARE(f.rows("List"), 2);
        QVERIFY(f.grid(2)->isVisible() && f.grid(3)->isVisible());

        f.messenger.answers = {true};
        f.trigger("N8");
        // The same question is asked again before the second run.
        QCOMPARE(f.messenger.shown, QStringList(2, question));
        QCOMPARE(f.rows("List"), 0);
        QCOMPARE(f.rows("Spo"), 0);
        QCOMPARE(f.grid(2)->model()->rowCount(), 0);
        QCOMPARE(f.grid(3)->model()->rowCount(), 0);
        QVERIFY(f.grid(2)->isVisible() && f.grid(3)->isVisible());
        // The command names its file by today's date.
        const QString file = QDir(archive::archiveFolder(f.data.dataPath()))
                                 .filePath(archive::archiveFileName(QDate::currentDate()));
        QVERIFY(QFileInfo(file).size() > 0);
    }

    void archivingThatFailsSaysWhyAndKeepsTheLists() {
        Fixture f;
        const QString folder = archive::archiveFolder(f.data.dataPath());
        // A folder takes the place of today's archive file, so writing it fails.
        QVERIFY(QDir().mkpath(QDir(folder).filePath(archive::archiveFileName(QDate::currentDate()))));
        f.messenger.answers = {true};
        f.trigger("N8");
        // The question comes first, then the failure notice.
        QCOMPARE(f.messenger.shown.size(), 2);
        QVERIFY2(f.messenger.shown[1].startsWith("Не удалось"), qPrintable(f.messenger.shown[1]));
        QCOMPARE(f.rows("List"), 2);
        // The grid still shows both lists after the failure.
        QCOMPARE(f.grid(2)->model()->rowCount(), 2);
    }

    void exportAsksWhereAndAddsTheExtensionOnlyWhenMissing() {
        Fixture f;
        const QString registry = QDir(f.data.dataPath()).filePath("Out/Reestr.csv");
        whileModal(
            [&](QWidget* modal) {
                QCOMPARE(modal->objectName(), "SDialog1");
                QCOMPARE(modal->windowTitle(), "Выгрузка реестра");
                QCOMPARE(qobject_cast<QFileDialog*>(modal)->nameFilters(),
                         QStringList{"Файлы архивов реестра (*.zip)"});
                // Cancelling must write nothing.
                answerFileDialog(modal, QString());
            },
            [&] { f.trigger("N22"); });
        QVERIFY(!QFileInfo::exists(registry));

        whileModal([&](QWidget* modal) { answerFileDialog(modal, f.inRoot("reestr1")); },
                   [&] { f.trigger("N22"); });
        // The export writes Out/Reestr.csv in the data folder as well as the chosen archive.
        QVERIFY(QFileInfo(registry).size() > 0);
        // ".zip" is added to a name typed without it.
        QVERIFY(QFileInfo(f.inRoot("reestr1.zip")).size() > 0);
        QCOMPARE(f.messenger.shown, QStringList());

        whileModal([&](QWidget* modal) { answerFileDialog(modal, f.inRoot("reestr2.ZIP")); },
                   [&] { f.trigger("N22"); });
        // An upper-case ".ZIP" counts as the extension, so nothing more is added.
        QVERIFY(QFileInfo(f.inRoot("reestr2.ZIP")).size() > 0);
        QVERIFY(!QFileInfo::exists(f.inRoot("reestr2.ZIP.zip")));
        QCOMPARE(f.messenger.shown, QStringList());
    }

    // An existing file is replaced only after the question, whether the name was
    // typed with the extension or without it.
    void exportReplacesAnExistingFileOnlyWhenTheUserSaysSo() {
        Fixture f;
        const QString target = f.inRoot("reestr1.zip");
        const QString question = widget_messages::replaceFile("reestr1.zip");
        // Both typed forms name the same target file, reestr1.zip.
        for (const QString& typed : {QString("reestr1"), QString("reestr1.zip")}) {
            QFile earlier(target);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier");
            earlier.close();
            f.messenger.shown.clear();
            f.messenger.answers = {false};
            whileModal([&](QWidget* modal) { answerFileDialog(modal, f.inRoot(typed)); },
                       [&] { f.trigger("N22"); });
            QCOMPARE(f.messenger.shown, QStringList{question});
            // Seven bytes is the length of "earlier", so the refused replacement left the file
            // untouched.
            QCOMPARE(QFileInfo(target).size(), qint64(7));

            f.messenger.answers = {true};
            whileModal([&](QWidget* modal) { answerFileDialog(modal, f.inRoot(typed)); },
                       [&] { f.trigger("N22"); });
            QCOMPARE(f.messenger.shown, QStringList(2, question));
            // A larger file shows the export replaced it, rather than writing a second file beside
            // it.
            QVERIFY(QFileInfo(target).size() > 7);
            QVERIFY(!QFileInfo::exists(target + ".zip"));
        }
    }

    void printingShowsThePagesAndSavesThemAsPdf() {
        Fixture f;
        const QString pdf = f.inRoot("Список 1.pdf");
        whileModal(
            [&](QWidget* modal) {
                auto* preview = qobject_cast<DispatchListPreview*>(modal);
                QVERIFY(preview);
                // Twenty five-line items: sixteen on the first page, four on the second.
                QCOMPARE(preview->sheetView()->sheetCount(), 2);
                QCOMPARE(preview->findChild<QLabel*>("sheetLabel")->text(), " Лист 1 из 2 ");
                // The PDF action opens a file dialog of its own inside the preview, so a nested
                // whileModal answers it.
                whileModal([&](QWidget* dialog) { answerFileDialog(dialog, pdf); },
                           [&] { preview->findChild<QAction*>("pdfAction")->trigger(); });
                QCOMPARE(preview->findChild<QLabel*>("status")->text(), document_messages::pdfSaved(2, pdf));
                // Closing the preview lets the triggered command return.
                preview->reject();
            },
            [&] { f.trigger("N27"); });
        QCOMPARE(pdfPages(pdf), 2);
        QCOMPARE(f.messenger.shown, QStringList());
        // The status bar of the main window repeats the preview's message.
        QCOMPARE(f.window->statusBar()->currentMessage(), document_messages::pdfSaved(2, pdf));
    }

    // The closing lines stay on the last page; where they do not fit its sheet
    // they go on one more, and the preview, the PDF and the printer agree on it.
    void previewPdfAndPrinterAgreeOnTheSheetsAroundPageEnds() {
        // The empty sheets object is used only to read the sheet height.
        const int sheetLines = DispatchListSheets({}).linesPerSheet();
        // The cases below assume a sheet that holds a full page, but not with the closing lines.
        QVERIFY2(sheetLines >= 92 && sheetLines < 97, qPrintable(QString::number(sheetLines)));
        // Full-width lines, so only line counts decide the sheets.
        const QString line(kPrintLineWidth, u'Ж');
        const struct {
            const char* name;
            QList<QStringList> pages;
            int sheets;
        } cases[] = {
            {"15 items: 92 lines on one page", dispatchListOf(15), 1},
            {"16 items: 97 lines on one page", dispatchListOf(16), 2},
            {"17 items: the 17th on a second page", dispatchListOf(17), 2},
            {"32 items: a second page of 92 lines", dispatchListOf(32), 2},
            {"33 items: a second page of 97 lines", dispatchListOf(33), 3},
            {"closing lines just fit", {QStringList(90, line), QStringList(sheetLines, line)}, 2},
            {"closing lines one line over", {QStringList(90, line), QStringList(sheetLines + 1, line)}, 3},
        };
        // The preview, the PDF and the printer must each reach the expected count.
        for (const auto& c : cases) {
            const SheetCounts counts = sheetCounts(c.pages);
            QVERIFY2(counts.preview == c.sheets && counts.pdf == c.sheets && counts.printed == c.sheets,
                     qPrintable(QString("%1: preview %2, PDF %3, printed %4, expected %5")
                                    .arg(c.name)
                                    .arg(counts.preview)
                                    .arg(counts.pdf)
                                    .arg(counts.printed)
                                    .arg(c.sheets)));
        }
    }

    // A long list opens at the sheets of its first items while the rest is
    // composed; it prints only once complete, with the sheets of the whole list.
    void aLongListOpensBeforeItIsComposed() {
        ListStore store(3500);
        ScriptedMessenger messenger;
        auto list = std::make_unique<DispatchList>(store.storage);
        list->begin(store.listRow);
        // The preview takes the begun list and composes the rest itself.
        DispatchListPreview preview(std::move(list), "Список 1", messenger);
        QVERIFY(!preview.complete());
        QVERIFY(preview.sheetView()->sheetCount() > 0);
        QVERIFY(!preview.findChild<QAction*>("pdfAction")->isEnabled());
        // At opening, the first 1000 of the 3500 items are composed.
        QCOMPARE(preview.findChild<QLabel*>("status")->text(), document_messages::composingList(1000, 3500));
        preview.show();
        // QTRY_VERIFY runs the event loop until its timeout, giving the preview time to compose
        // the remaining items.
        QTRY_VERIFY(preview.complete());
        // The reference is the same list composed at once.
        const DispatchListSheets whole(DispatchList(store.storage).Lazer(store.listRow));
        QCOMPARE(preview.sheetView()->sheetCount(), int(whole.count()));
        QCOMPARE(preview.sheets().pages(), whole.pages());
        QVERIFY(preview.findChild<QAction*>("pdfAction")->isEnabled());
        QVERIFY(preview.findChild<QLabel*>("status")->text().isEmpty());
        QCOMPARE(messenger.shown, QStringList());
    }

    // A long list opens at its first sheet without painting the others, and the
    // last sheet is painted when gone to, without the ones between.
    void onlyTheSheetsInViewArePainted() {
        ScriptedMessenger messenger;
        // Each page of 90 lines fits one sheet, giving 500 sheets.
        const QList<QStringList> pages(500, QStringList(90, QString(kPrintLineWidth, u'Ж')));
        DispatchListPreview preview(pages, "Список 1", messenger);
        SheetView* view = preview.sheetView();
        QList<int> painted;
        connect(view, &SheetView::sheetPainted, this, [&](int sheet) { painted << sheet; });
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QTRY_VERIFY(painted.contains(0));
        // At opening, only the first sheet and at most the one after it may be painted.
        QVERIFY2(*std::max_element(painted.begin(), painted.end()) <= 1,
                 qPrintable(QString::number(*std::max_element(painted.begin(), painted.end()))));
        QCOMPARE(view->sheetCount(), 500);

        painted.clear();
        // End jumps to the last sheet.
        QTest::keyClick(view, Qt::Key_End);
        QTRY_VERIFY(painted.contains(499));
        // Only the sheets near the end, from 497 on, may be painted.
        QVERIFY(*std::min_element(painted.begin(), painted.end()) >= 497);
        QCOMPARE(preview.findChild<QLabel*>("sheetLabel")->text(), " Лист 500 из 500 ");
    }

    // On a printer that writes a file each job replaces the file, so a file left
    // with the last page alone shows that every page went as a job of its own.
    void eachPageIsAPrintJobOfItsOwn() {
        QTemporaryDir dir;
        // The third page is a single line, so it fits one sheet.
        const QList<QStringList> pages = {QStringList(90, "first"), QStringList(90, "second"), {"last"}};
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("jobs.pdf"));
        printDispatchList(DispatchListSheets(pages), printer);
        // Each job replaced jobs.pdf, leaving only the last page.
        QCOMPARE(pdfPages(dir.filePath("jobs.pdf")), 1);

        saveDispatchListPdf(pages, dir.filePath("all.pdf"), "Список 1");
        // Saving to PDF writes all three pages into one file.
        QCOMPARE(pdfPages(dir.filePath("all.pdf")), 3);
    }

    void aPdfStoppedHalfWayLeavesTheEarlierFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("list.pdf");
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
        earlier.close();
        saveDispatchListPdf({{"first"}, {"second"}, {"third"}}, path, "Список 1",
                            [](qsizetype done) { return done < 2; });
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("earlier"));
        // A stopped save leaves no other file behind in the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"list.pdf"});
    }

    void aPageLongerThanASheetContinuesOnTheNext() {
        QTemporaryDir dir;
        // 300 lines are more than one sheet holds.
        saveDispatchListPdf({QStringList(300, QString(123, u'Ж'))}, dir.filePath("long.pdf"), "Список 1");
        QVERIFY(pdfPages(dir.filePath("long.pdf")) > 1);
    }
};

// QTEST_MAIN creates the QApplication that the widgets and the printer need.
QTEST_MAIN(DocumentCommandsTest)
#include "document_dialogs_test.moc"
