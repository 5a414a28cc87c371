// The grids on large tables: opening a grid (row count and first page), jumping
// to the last row, sorting by a column and searching, and a walk from the first
// row to the last, against the bare indexed queries that read the same rows,
// measured in the same run on the same data. Prints the peak memory of the walk.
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

// Peak resident memory of the process, in MB.
double peakMegabytes() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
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

void measure(const char* grid, Storage& storage, const GridQuery& query, const QString& baselinePage,
             const QString& baselineCount, int sortColumn, const QString& search) {
    std::printf("\n%s\n", grid);
    GridModel model;
    const double count = bare(storage, baselineCount);
    const double page = bare(storage, baselinePage);
    report("open: row count and first page", timed([&] {
               model.show(query, storage);
               model.data(model.index(0, 1));
           }),
           count + page);
    const int rows = model.rowCount();
    report("Ctrl+End: the last row", timed([&] { model.data(model.index(rows - 1, 1)); }), page);
    report("the middle row", timed([&] { model.data(model.index(rows / 2, 1)); }), page);
    report("sort by a column, first page", timed([&] {
               model.sort(sortColumn, Qt::AscendingOrder);
               model.data(model.index(0, 1));
           }),
           count + page);
    report("sorted, the last row", timed([&] { model.data(model.index(rows - 1, 1)); }), page);
    report("search, count and first page", timed([&] {
               model.setSearch(search);
               model.data(model.index(0, 1));
           }),
           count + page);
    model.setSearch(QString());
    model.sort(-1);
    double slowest = 0;
    const double walk = timed([&] {
        for (int row = 0; row < rows; row += GridModel::kPageRows)
            slowest = std::max(slowest, timed([&] { model.data(model.index(row, 1)); }));
    });
    std::printf("%-44s %9.2f ms   slowest page %.2f ms   pages held %d   peak memory %.0f MB\n",
                "walk from the first row to the last", walk, slowest, model.pagesHeld(), peakMegabytes());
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

    const GridQuery clientsGrid = grids::clients(false);
    measure(
        "clients", store.storage, clientsGrid,
        "SELECT rowid, F_to FROM Spo.KLIENT ORDER BY ifnull(L_sh, ''), ifnull(F_to, ''), ifnull(I_to, ''), "
        "ifnull(O_to, ''), ifnull(Iso, '') LIMIT 200",
        "SELECT COUNT(*) FROM Spo.KLIENT", int(clientsGrid.captions.indexOf("Фамилия")) + 1, "АБВ");
    const GridQuery itemsGrid = grids::items(1);
    measure("items of a list", store.storage, itemsGrid,
            "SELECT rowid, Nom FROM Dept.Spo WHERE List = 1 ORDER BY I_nom LIMIT 200",
            "SELECT COUNT(*) FROM Dept.Spo WHERE List = 1", int(itemsGrid.captions.indexOf("Номер ПО")) + 1,
            "АБВ");
    return 0;
}
