// Times envelopes of a list of 10,000 items written as PDF against a baseline in
// the same run: QPdfWriter drawing the same texts at the same places, turned the
// same way, without the program's composition (no query, no texts built, no layout).
// A second figure gives the same list with an item identifier on every envelope,
// drawn as a Code 128 bar code.
//
//   bench_envelopes [items] [runs]

#include "bench/bench_store.h"
#include "core/storage.h"
#include "documents/envelopes.h"
#include "documents/envelopes_pdf.h"
#include "documents/item_identifiers.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cstdio>
#include <random>

namespace {

const char* const kSurnames[] = {"Иванов", "Петрова",   "Сидоренко", "Ковалев",
                                 "Новик",  "Кравченко", "Мельник"};
const char* const kNames[] = {"Иван", "Анна", "Олег", "Мария", "Сергей", "Елена", "Павел"};
const char* const kTowns[] = {"Минск", "Брест", "Витебск", "Гомель", "Гродно", "Могилев", "Пинск", "Лида"};
const char* const kRegions[] = {"Минская",    "Брестская",   "Витебская",
                                "Гомельская", "Гродненская", "Могилевская"};
const char* const kStreets[] = {"Независимости", "Ленина", "Советская", "Кирова", "Пушкина", "Садовая"};

// Replaces everything in Dept.Spo and Dept.List with one list numbered 1 holding itemCount items,
// and returns that list's rowid. The generator is reseeded on each call, and the identifier
// argument draws no random number, so both passes in main get the same addresses and differ only
// in Sjarlik, which is empty without identifiers.
qint64 fillList(Storage& storage, int itemCount, bool identifiers) {
    std::mt19937 random(20260305);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    // Picks one element of a fixed array uniformly: kTowns has 8 entries, so this is pick(0, 7).
    auto any = [&](const auto& words) { return QString(words[pick(0, int(std::size(words)) - 1)]); };
    Storage::Transaction transaction(storage);
    // Clearing both tables lets main call this twice on one store. It also leaves the list
    // inserted next as the only row the rowid query below can return.
    storage.exec("DELETE FROM Dept.Spo");
    storage.exec("DELETE FROM Dept.List");
    storage.exec("INSERT INTO Dept.List (List, UNN, Date, Amount, Pr, N_po) VALUES (1, '999000001', "
                 "'2026-03-05', 0, 2, 1)");
    const qint64 listRow = storage.scalar("SELECT rowid FROM Dept.List").toLongLong();
    // Nom runs from 1 to itemCount. The braced values are evaluated left to right, so the order of
    // random draws is the same on every call.
    for (int nom = 1; nom <= itemCount; ++nom)
        storage.exec(
            "INSERT INTO Dept.Spo (List, Nom, F_to, I_to, O_to, Ind, Gor_to, Obl_to, Raion_to, Ul_to, "
            "Dom_to, K_to, Kv_to, Pravit, Uved, Tip_N, Sjarlik) VALUES (1, ?, ?, ?, 'Петрович', ?, ?, ?, "
            "'Центральный', ?, ?, '', ?, ?, ?, 'г', ?)",
            {nom, any(kSurnames), any(kNames), QString::number(220000 + pick(1, 999)), any(kTowns),
             any(kRegions), any(kStreets), QString::number(pick(1, 200)), QString::number(pick(1, 300)),
             pick(0, 2), pick(0, 2), identifiers ? s10Identifier("RR", nom, "BY") : QString()});
    // All inserts go in one transaction, which is committed only here.
    transaction.commit();
    return listRow;
}

// The same texts at the same places, drawn directly.
void baseline(const EnvelopeFormat& format, const QString& family, const QList<Envelope>& envelopes,
              const QString& path) {
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    QPdfWriter writer(&out);
    writer.setPageLayout(
        QPageLayout(QPageSize(QSizeF(format.pageWidth, format.pageHeight), QPageSize::Millimeter),
                    QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter));
    QPainter painter(&writer);
    // Converts millimeters to device units: logical dots per inch over 25.4 mm per inch, so at
    // 1200 dpi one millimeter is about 47.24 units.
    const double u = writer.logicalDpiX() / 25.4;
    // Builds one font per text place, once and outside the page loop, so fonts[k] matches
    // format.places[k] and the timed loop only draws.
    QList<QFont> fonts;
    for (const TextPlace& p : format.places) {
        QFont font(family);
        font.setPointSizeF(p.pointSize);
        font.setBold(p.bold);
        fonts << font;
    }
    for (qsizetype n = 0; n < envelopes.size(); ++n) {
        // Starts a new page before every envelope but the first, so n envelopes make n pages.
        if (n > 0)
            writer.newPage();
        // The last of the kEnvelopeTextCount texts is never drawn here, which is why main's output
        // says the baseline has no bar codes.
        for (int k = 0; k < kEnvelopeTextCount - 1; ++k) {
            const QString& text = envelopes[n].texts[size_t(k)];
            if (text.isEmpty())
                continue;
            const TextPlace& p = format.places[size_t(k)];
            // Saving and restoring around each text makes the next one start from the
            // untransformed page.
            painter.save();
            // Moves the origin to the bottom-left corner of the place; rotating by -90 then turns
            // the x axis upward and the y axis rightward. With margin 5, bandTop 0, left 10, top
            // 20, length 80 and width 15, the origin is at (15, 105) mm and the box covers x 15 to
            // 30 and y 25 to 105.
            painter.translate((format.margin + p.left) * u,
                              (format.margin + format.bandTop + p.top + p.length) * u);
            painter.rotate(-90);
            painter.setFont(fonts[k]);
            painter.drawText(QRectF(0, 0, p.length * u, p.width * u), Qt::AlignLeft | Qt::AlignVCenter, text);
            painter.restore();
        }
    }
}

// Composition from the store and painting to PDF, as the command line does it.
void program(Storage& storage, qint64 listRow, const EnvelopeFormat& format, const QString& family,
             const QString& path) {
    // Composition from the store happens inside the timed work here, unlike the baseline, which
    // gets envelopes composed beforehand.
    const QList<Envelope> envelopes = composeEnvelopes(storage, {.listRowId = listRow, .sender = true});
    saveEnvelopesPdf(EnvelopePainter(format, family), envelopes, path, "bench");
}

} // namespace

int main(int argc, char** argv) {
    // Must be set before QGuiApplication is built, so the application starts on the offscreen
    // platform and needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, and then no envelopes are made.
    const int items = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    BenchStore store;
    const EnvelopeLayout& layout = builtInEnvelopeLayout();
    const EnvelopeFormat& format = layout.format("110x220");
    const QString pdf = store.dir.filePath("envelopes.pdf");
    for (bool identifiers : {false, true}) {
        const qint64 listRow = fillList(store.storage, items, identifiers);
        // Composed once, outside the timing, so the baseline's figure covers only the drawing.
        const QList<Envelope> composed =
            composeEnvelopes(store.storage, {.listRowId = listRow, .sender = true});
        const double base = best(
            runs, [&] { baseline(format, layout.fontFamily, composed, store.dir.filePath("baseline.pdf")); });
        const double ours =
            best(runs, [&] { program(store.storage, listRow, format, layout.fontFamily, pdf); });
        // The ratio is the program's time over the baseline's; a value above 1 means the program
        // is slower than the bare drawing.
        std::printf("%d envelopes to PDF%s: %.0f ms; baseline (QPdfWriter, the same texts, no composition%s) "
                    "%.0f ms; ratio %.2f\n",
                    items, identifiers ? " with bar codes" : "", ours, identifiers ? ", no bar codes" : "",
                    base, ours / base);
    }
    return 0;
}
