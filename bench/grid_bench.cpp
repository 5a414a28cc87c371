// The grids on large tables: opening a grid (row count and first page), Ctrl+End
// and Ctrl+Home, a scrollbar drag to the middle and the page after it, a sort by
// each sortable column with Ctrl+End, a search, and a walk from the first row to
// the last, against the bare indexed queries that read the same rows, measured in
// the same run on the same data. Prints the memory of the walk.
//
//   bench_grid [clients] [items]      (default 1000000 100000)

#include "app/grid_queries.h"
#include "bench/bench_store.h"
#include "core/storage.h"
#include "widgets/grid_model.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>

namespace {

// Resident memory of the process (VmRSS) or its peak (VmHWM), in MB.
double megabytes(const QByteArray& field) {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
}

double peakMegabytes() {
    return megabytes("VmHWM");
}

double timed(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return milliseconds(timer);
}

void report(const char* what, double ms, double baseline) {
    std::printf("%-44s %9.2f ms   baseline %8.2f ms   ratio %6.2f\n", what, ms, baseline,
                baseline > 0 ? ms / baseline : 0.0);
}

double bare(Storage& storage, const QString& sql) {
    return timed([&] {
        QSqlQuery q(storage.reader());
        q.setForwardOnly(true);
        q.exec(sql);
        while (q.next())
            q.value(0);
    });
}

void generate(Storage& storage, int clients, int items) {
    std::mt19937 random(21);
    std::uniform_int_distribution<int> letter(0, 31);
    auto name = [&] {
        QString s;
        for (int k = 0; k < 8; ++k)
            s += QChar(0x0410 + letter(random));
        return s;
    };
    Storage::Transaction tx(storage);
    QSqlQuery client(storage.db());
    client.prepare("INSERT INTO Spo.KLIENT (L_sh, F_to, I_to, O_to, Iso, Ind, Gor_to, Vip) "
                   "VALUES (?, ?, ?, ?, 'BY', '220001', 'МИНСК', ?)");
    for (int k = 1; k <= clients; ++k) {
        client.addBindValue(QString::number(k));
        client.addBindValue(name());
        client.addBindValue(name());
        client.addBindValue(name());
        client.addBindValue(k % 7 == 0 ? 1 : 0);
        client.exec();
    }
    storage.exec("INSERT INTO Dept.List (List, UNN, Date, Amount) VALUES (1, '1', '2026-12-01', 0)");
    QSqlQuery item(storage.db());
    item.prepare("INSERT INTO Dept.Spo (List, Nom, F_to, Gor_to, Mas, Summa, Data, Uved) "
                 "VALUES (1, ?, ?, 'МИНСК', 20, 1.92, '2026-12-01', 2)");
    for (int k = 1; k <= items; ++k) {
        item.addBindValue(k);
        item.addBindValue(name());
        item.exec();
    }
    tx.commit();
}

// A grid as the bench drives it, with the bare statements that read the same rows.
struct BenchGrid {
    const char* name;
    GridQuery query;
    QString table;       // qualified, with the grid's WHERE
    QString naturalPage; // the first page in the natural order, bare
    QString search;
};

void measure(Storage& storage, const BenchGrid& grid) {
    std::printf("\n%s\n", grid.name);
    const QString from = " FROM " + grid.table;
    const double count = bare(storage, "SELECT COUNT(*)" + from);
    const double page = bare(storage, grid.naturalPage);
    GridModel model;
    report("open: row count and first page", timed([&] {
               model.show(grid.query, storage);
               model.data(model.index(0, 1));
           }),
           count + page);
    const int rows = model.rowCount();
    report("Ctrl+End: the last row", timed([&] { model.data(model.index(rows - 1, 1)); }), page);
    model.refresh();
    model.data(model.index(rows - 1, 1));
    report("Ctrl+Home from the end: the first row", timed([&] { model.data(model.index(0, 1)); }), page);
    const double middleBaseline =
        bare(storage, "SELECT rowid" + from + " LIMIT 200 OFFSET " + QString::number(rows / 2));
    report("drag to the middle: a row there", timed([&] { model.data(model.index(rows / 2, 1)); }),
           middleBaseline);
    report("the page after it (by key)",
           timed([&] { model.data(model.index(rows / 2 + GridModel::kPageRows, 1)); }), page);

    for (int column = 1; column <= grid.query.captions.size(); ++column) {
        if (!model.isSortable(column))
            continue;
        const QString caption = grid.query.captions[column - 1];
        const QByteArray what = ("sort by «" + caption + "», first page").toUtf8();
        report(what.constData(), timed([&] {
                   model.sort(column, Qt::AscendingOrder);
                   model.data(model.index(0, 1));
               }),
               count + page);
        report("  then Ctrl+End", timed([&] { model.data(model.index(rows - 1, 1)); }), page);
    }
    model.sort(-1);
    report("search, count and first page", timed([&] {
               model.setSearch(grid.search);
               model.data(model.index(0, 1));
           }),
           count + page);
    std::printf("%-44s %d rows\n", "  found", model.rowCount());
    // A search that finds nearly every row: every town of the generated rows starts with it.
    report("wide search «М», first page shown", timed([&] {
               model.setSearch("М");
               model.data(model.index(0, 1));
           }),
           count + page);
    std::printf("%-44s %d rows\n", "  counted at once", model.rowCount());
    // The rest is counted between events, a slice at a time: the longest of those steps is how long the
    // window waits at most meanwhile.
    double longestStep = 0;
    const double counting = timed([&] {
        while (!model.isCounted())
            longestStep = std::max(longestStep, timed([] { QCoreApplication::processEvents(); }));
    });
    std::printf("%-44s %9.2f ms   longest step %.2f ms   %d rows\n", "  then counted to the end", counting,
                longestStep, model.rowCount());
    report("  then Ctrl+End", timed([&] { model.data(model.index(model.rowCount() - 1, 1)); }), page);
    report("  then the page before",
           timed([&] { model.data(model.index(model.rowCount() - 1 - GridModel::kPageRows, 1)); }), page);
    // What a substring search of every text column in any case costs: one
    // LIKE per form of the text and column, as small grids search.
    QStringList likes;
    for (int c = 0; c < grid.query.types.size(); ++c)
        if (grid.query.types[c] == schema::FieldType::Alpha)
            for (const QString& form : {grid.search, grid.search.toLower(), grid.search.toUpper(),
                                        grid.search.left(1) + grid.search.mid(1).toLower()})
                likes << QString("c%1 LIKE '%%2%'").arg(c + 1).arg(form);
    QStringList names;
    for (int c = 0; c <= grid.query.captions.size(); ++c)
        names << QString("c%1").arg(c);
    const QString substring = QString("WITH g(%1) AS (%2) SELECT COUNT(*) FROM g WHERE %3")
                                  .arg(names.join(", "), grid.query.sql, likes.join(" OR "));
    QSqlQuery substringCount(storage.reader());
    substringCount.prepare(substring);
    for (const QVariant& p : grid.query.params)
        substringCount.addBindValue(p);
    report("substring search instead: count", timed([&] {
               substringCount.exec();
               substringCount.next();
           }),
           count);
    substringCount.finish();
    model.setSearch(QString());

    const double before = megabytes("VmRSS");
    double slowest = 0;
    const double walk = timed([&] {
        for (int row = 0; row < rows; row += GridModel::kPageRows)
            slowest = std::max(slowest, timed([&] { model.data(model.index(row, 1)); }));
    });
    std::printf("%-44s %9.2f ms   slowest page %.2f ms   pages held %d\n",
                "walk from the first row to the last", walk, slowest, model.pagesHeld());
    std::printf("%-44s %.0f MB before, %.0f MB after, peak of the process %.0f MB\n", "  resident memory",
                before, megabytes("VmRSS"), peakMegabytes());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int clients = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int items = argc > 2 ? std::atoi(argv[2]) : 100000;
    BenchStore store;
    std::printf("generating %d clients and %d items...\n", clients, items);
    generate(store.storage, clients, items);
    std::printf("peak memory after generating: %.0f MB\n", peakMegabytes());

    measure(
        store.storage,
        {"clients", grids::clients(true), "Spo.KLIENT",
         "SELECT rowid, F_to FROM Spo.KLIENT ORDER BY ifnull(L_sh, ''), ifnull(F_to, ''), ifnull(I_to, ''), "
         "ifnull(O_to, ''), ifnull(Iso, '') LIMIT 200",
         "Абв"});
    measure(store.storage,
            {"items of a list", grids::items(1), "Dept.Spo WHERE List = 1",
             "SELECT rowid, Nom FROM Dept.Spo WHERE List = 1 ORDER BY I_nom LIMIT 200", "Абв"});
    return 0;
}
