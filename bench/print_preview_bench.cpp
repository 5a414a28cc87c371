// Times the print preview of a long dispatch list: composing it from the store,
// laying its pages out on sheets, opening the preview at its first sheet, the
// longest wait of the event loop while it opens and while the user goes through
// it to the last sheet, and saving it as PDF. Baselines in the same run on the
// same pages: Qt's own print preview, which paints every sheet before it shows
// one, and QPdfWriter drawing the same lines in a plain loop.
//
//   bench_print_preview [items] [runs]

#include "bench/bench_store.h"
#include "documents/dispatch_list.h"
#include "documents/dispatch_list_pdf.h"
#include "documents/dispatch_list_preview.h"
#include "documents/document_dialogs.h"
#include "widgets/messenger.h"
#include "widgets/sheet_view.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>

namespace {

const char* const kSurnames[] = {"Иванов", "Петрова", "Сидоренко", "Ковалев", "Новик", "Кравченко"};
const char* const kTowns[] = {"Минск", "Брест", "Витебск", "Гомель", "Гродно", "Могилев"};
const char* const kStreets[] = {"Независимости", "Ленина", "Советская", "Кирова", "Пушкина"};

// Items with and without a street and house, so pages of five- and six-line items mix.
qint64 fillList(Storage& storage, int itemCount) {
    std::mt19937 random(20260305);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    auto any = [&](const auto& words) { return QString(words[pick(0, int(std::size(words)) - 1)]); };
    Storage::Transaction transaction(storage);
    storage.exec("INSERT INTO Dept.List (List, UNN, Date, Amount, Pr, N_po) VALUES (1, '999000001', "
                 "'2026-03-05', 0, 2, 1)");
    for (int nom = 1; nom <= itemCount; ++nom) {
        const bool street = pick(0, 1) == 1;
        storage.exec("INSERT INTO Dept.Spo (List, Nom, F_to, I_to, O_to, Ind, Gor_to, Obl_to, Ul_to, Dom_to, "
                     "Mas, Summa, Uved) VALUES (1, ?, ?, 'Иван', 'Петрович', ?, ?, 'Минская', ?, ?, ?, ?, ?)",
                     {nom, any(kSurnames), QString::number(220000 + pick(1, 999)), any(kTowns),
                      street ? any(kStreets) : QString(), street ? QString::number(pick(1, 200)) : QString(),
                      pick(20, 2000), pick(100, 900) / 100.0, pick(0, 2)});
    }
    transaction.commit();
    return storage.scalar("SELECT rowid FROM Dept.List").toLongLong();
}

// The longest the event loop went without turning while work ran in it.
class StallMeter : public QObject {
public:
    StallMeter() {
        m_tick.setInterval(0);
        connect(&m_tick, &QTimer::timeout, this, [this] {
            m_longest = std::max(m_longest, milliseconds(m_since));
            m_since.start();
        });
    }
    void start() {
        m_longest = 0;
        m_since.start();
        m_tick.start();
    }
    double stop() {
        m_tick.stop();
        return std::max(m_longest, milliseconds(m_since));
    }

private:
    QTimer m_tick;
    QElapsedTimer m_since;
    double m_longest = 0;
};

// Runs the event loop until done says so.
void runUntil(const std::function<bool()>& done) {
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct PreviewFigures {
    double firstSheet = 0;  // from the command to the first sheet painted
    double complete = 0;    // from the command to the whole list composed
    double openStall = 0;   // the longest stall while opening and composing
    double scrollStall = 0; // the longest stall while going to the last sheet
    double lastSheet = 0;   // from the first sheet to the last sheet painted
};

// The command itself: open the preview, wait for the first sheet and for the
// rest of the list composed behind it; then drag the scroll bar to the end in
// steps, as a hand does, and press End.
PreviewFigures previewRun(Storage& storage, qint64 listRow, Messenger& messenger) {
    PreviewFigures figures;
    StallMeter meter;
    QElapsedTimer clock;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* preview = qobject_cast<DispatchListPreview*>(QApplication::activeModalWidget());
        if (!preview)
            return;
        watch.stop();
        SheetView* view = preview->sheetView();
        int lastPainted = -1;
        QObject::connect(view, &SheetView::sheetPainted, [&](int sheet) { lastPainted = sheet; });
        runUntil([&] { return lastPainted == 0 || view->sheetCount() == 0; });
        figures.firstSheet = milliseconds(clock);
        runUntil([&] { return preview->complete(); });
        figures.complete = milliseconds(clock);
        figures.openStall = meter.stop();

        clock.start();
        meter.start();
        QScrollBar* bar = view->verticalScrollBar();
        constexpr int kSteps = 200;
        for (int step = 1; step <= kSteps; ++step) {
            bar->setValue(int(qint64(bar->maximum()) * step / kSteps));
            QCoreApplication::processEvents();
        }
        QTest::keyClick(view, Qt::Key_End);
        runUntil([&] { return lastPainted == view->sheetCount() - 1; });
        figures.lastSheet = milliseconds(clock);
        figures.scrollStall = meter.stop();
        preview->reject();
    });
    clock.start();
    meter.start();
    watch.start();
    document_commands::printList(nullptr, storage, messenger, listRow, 1);
    return figures;
}

// Qt's own preview: every sheet is painted before the first is shown.
double qtPreviewRun(const DispatchListSheets& sheets) {
    QElapsedTimer clock;
    clock.start();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(DispatchListSheets::pageLayout());
    QPrintPreviewWidget preview(&printer);
    QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, [&](QPrinter* device) {
        QPainter painter(device);
        sheets.paintPages(painter, 0, sheets.pages().size());
    });
    preview.resize(1000, 760);
    preview.show();
    runUntil([&] { return preview.pageCount() > 0; });
    return milliseconds(clock);
}

// The same lines drawn straight into a PDF, a sheet at a time.
void pdfBaseline(const DispatchListSheets& sheets, const QString& path) {
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    QPdfWriter writer(&out);
    writer.setPageLayout(DispatchListSheets::pageLayout());
    QPainter painter(&writer);
    QFont font("Liberation Mono");
    font.setPointSizeF(7.3);
    painter.setFont(font);
    const qreal line = painter.fontMetrics().lineSpacing();
    for (qsizetype k = 0; k < sheets.count(); ++k) {
        if (k > 0)
            writer.newPage();
        const DispatchListSheets::Sheet& s = sheets.sheet(k);
        for (qsizetype row = 0; row < s.lineCount; ++row)
            painter.drawText(QPointF(0, (row + 1) * line), sheets.pages()[s.page][s.firstLine + row]);
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int items = argc > 1 ? std::atoi(argv[1]) : 30000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    BenchStore store;
    const qint64 listRow = fillList(store.storage, items);
    Messenger messenger;

    QList<QStringList> pages;
    const double compose = best(runs, [&] { pages = DispatchList(store.storage).Lazer(listRow); });
    qsizetype sheetCount = 0;
    const double layout = best(runs, [&] { sheetCount = DispatchListSheets(pages).count(); });
    std::printf("%d items: %lld pages, %lld sheets\n", items, qlonglong(pages.size()), qlonglong(sheetCount));
    std::printf("compose from the store: %.1f ms\n", compose);
    std::printf("lay out on sheets: %.2f ms\n", layout);

    PreviewFigures bestRun{1e300, 1e300, 1e300, 1e300, 1e300};
    for (int r = 0; r < runs; ++r) {
        const PreviewFigures f = previewRun(store.storage, listRow, messenger);
        bestRun = {std::min(bestRun.firstSheet, f.firstSheet), std::min(bestRun.complete, f.complete),
                   std::min(bestRun.openStall, f.openStall), std::min(bestRun.scrollStall, f.scrollStall),
                   std::min(bestRun.lastSheet, f.lastSheet)};
    }
    const DispatchListSheets sheets(pages);
    const double qtPreview = best(1, [&] { qtPreviewRun(sheets); });
    std::printf("preview, command to first sheet shown: %.1f ms; baseline Qt's print preview (pages composed "
                "beforehand) %.0f ms; ratio %.3f\n",
                bestRun.firstSheet, qtPreview, bestRun.firstSheet / qtPreview);
    std::printf("preview, command to whole list composed: %.1f ms, longest stall meanwhile %.1f ms\n",
                bestRun.complete, bestRun.openStall);
    std::printf("preview, drag to the end and End: %.1f ms, longest stall %.1f ms\n", bestRun.lastSheet,
                bestRun.scrollStall);

    const QString pdf = store.dir.filePath("list.pdf");
    const double save = best(runs, [&] { saveDispatchListPdf(sheets, pdf, "Список 1"); });
    const double base = best(runs, [&] { pdfBaseline(sheets, store.dir.filePath("baseline.pdf")); });
    std::printf("save PDF: %.0f ms; baseline (QPdfWriter, the same lines) %.0f ms; ratio %.2f\n", save, base,
                save / base);
    return 0;
}
