// Times a whole list made from a client base of 100,000 clients of one direction
// (and a fifth as many of another), on a generated store with a fixed seed: moving
// all clients down and saving, against the bare INSERT … SELECT that writes the same
// items from the client base in one transaction, measured in the same run. Also the
// longest single step the window waits for (between two progress reports), and how
// long the client grid takes to show its first rows.
//
//   bench_client_list [clients] [runs]

#include "bench/bench_store.h"
#include "core/errors.h"
#include "core/storage.h"
#include "lists/client_list.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <random>

namespace {

// Writes count clients with I_strana 1 and count/5 more with I_strana 2 into the client base, in
// one transaction, with random surnames, postcodes and house numbers.
void fillClients(Storage& storage, int count) {
    // A fixed seed makes every run generate the same base, so timings from different runs compare
    // the same data.
    std::mt19937 random(20240611);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    static const char* const surnames[] = {"ИВАНОВ",  "ПЕТРОВ",  "СИДОРОВ", "КОЗЛОВ",
                                           "НОВИКОВ", "МОРОЗОВ", "ВОЛКОВ"};
    static const char* const names[] = {"ИВАН", "ПЕТР", "АННА", "МАРИЯ", "ОЛЕГ", "НИНА"};
    Storage::Transaction tx(storage);
    QSqlQuery insert(storage.db());
    insert.prepare(
        "INSERT INTO Spo.KLIENT (L_sh, F_to, I_to, O_to, Iso, Strana, Ind, Ind_name, Gor_to, Obl_to, "
        "Raion_to, Ul_to, Dom_to, K_to, Kv_to, Vip, I_strana, G_strana, Tip_N, TEL_POL, EL_ADR) "
        "VALUES (?, ?, ?, 'ИВАНОВИЧ', 'BY', 'БЕЛАРУСЬ', ?, 'МИНСК-1', 'МИНСК', 'МИНСКАЯ', 'МИНСКИЙ', "
        "'ЛЕНИНА', ?, '', ?, ?, ?, ?, 'г.', '375291234567', 'client@example.by')");
    // For example, 100000 clients give 120000 rows, and the last 20000 of them belong to the other
    // direction.
    const int total = count + count / 5;
    for (int n = 0; n < total; ++n) {
        // Account numbers from 100000000 upward stay distinct and nine digits long for any n below
        // 900000000.
        insert.addBindValue(QString::number(100000000 + n));
        insert.addBindValue(QString("%1 %2").arg(surnames[pick(0, 6)]).arg(pick(1, 99999)));
        insert.addBindValue(names[pick(0, 5)]);
        insert.addBindValue(QString::number(220000 + pick(0, 9999)));
        insert.addBindValue(QString::number(pick(1, 200)));
        insert.addBindValue(QString::number(pick(1, 300)));
        // Vip is 1 for one client in 21 on average, since pick draws from 0 to 20 inclusive.
        insert.addBindValue(pick(0, 20) == 0 ? 1 : 0);
        // The bare statement selects I_strana = 1, so only the first count rows reach the baseline
        // list.
        insert.addBindValue(n < count ? 1 : 2);
        insert.addBindValue(n < count ? 0 : pick(1, 3));
        if (!insert.exec())
            throw UserError(storage.errorMessage(insert.lastError()));
    }
    tx.commit();
}

// The bare statement writing the same items straight from the client base.
void bareInsert(Storage& storage, int list) {
    Storage::Transaction tx(storage);
    // The column list and the SELECT list pair up by position. The list, date, category and weight
    // are fixed values, Uved is 5 for Vip clients and 1 otherwise, and several text columns are
    // cut with substr to fixed lengths.
    storage.exec(
        "INSERT INTO Dept.Spo (Nom, F_to, I_to, O_to, List, N_po, Pr, Tip, Data, Mkat, Otpr, Strana, "
        "\"Time\", "
        "Uved, Iso, Ind, Ind_name, Gor_to, Obl_to, Raion_to, Ul_to, Dom_to, K_to, Kv_to, Mas, Cena, Np, "
        "Pravit, "
        "To_str, Vruch, N_tpo, Tip_N, TEL_POL, EL_ADR) "
        "SELECT k.ID_kl, k.F_to, substr(k.I_to, 1, 20), substr(k.O_to, 1, 20), ?, 1, 1, 2, '2024-06-11', 2, "
        "1, "
        "0, '12:00:00', CASE WHEN k.Vip = 1 THEN 5 ELSE 1 END, k.Iso, k.Ind, substr(k.Ind_name, 1, 25), "
        "substr(k.Gor_to, 1, 25), substr(k.Obl_to, 1, 22), substr(k.Raion_to, 1, 18), k.Ul_to, k.Dom_to, "
        "substr(k.K_to, 1, 2), k.Kv_to, 20, 0, 0, 0, k.Strana, k.Vip, 0, k.Tip_N, k.TEL_POL, k.EL_ADR "
        "FROM Spo.KLIENT k WHERE k.I_strana = 1 ORDER BY k.ID_kl",
        {list});
    tx.commit();
}

// The time until a client grid has its first screenful of rows.
double firstRows(Storage& storage, ClientOrder order) {
    // The timing covers preparing, binding the grid's own parameters and reading, as the grid
    // itself would do.
    const GridQuery query = KlientQuery(1, order, false);
    QElapsedTimer timer;
    timer.start();
    QSqlQuery q(storage.reader());
    q.prepare(query.sql);
    for (const QVariant& p : query.params)
        q.addBindValue(p);
    if (!q.exec())
        throw UserError(storage.errorMessage(q.lastError()));
    // 256 rows stand for a screenful, and a shorter result ends the loop early.
    for (int row = 0; row < 256 && q.next(); ++row) {
    }
    return milliseconds(timer);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // QString::toInt gives 0 for an argument that is not a number.
    const int clients = argc > 1 ? QString(argv[1]).toInt() : 100000;
    const int runs = argc > 2 ? QString(argv[2]).toInt() : 3;
    try {
        BenchStore bench;
        Storage& storage = bench.storage;
        fillClients(storage, clients);
        std::printf("%d clients of the list's direction, %d of another\n", clients, clients / 5);
        std::printf("client grid, first rows: by number %.1f ms, by surname %.1f ms\n",
                    firstRows(storage, ClientOrder::ByAccount), firstRows(storage, ClientOrder::BySurname));

        // The minima start at 1e300, so the first run always replaces them.
        double best = 1e300, bestMove = 0, bestSave = 0, bestBaseline = 1e300, longestStep = 0;
        for (int run = 0; run < runs; ++run) {
            // Emptying items and lists first gives each run the same empty start.
            storage.exec("DELETE FROM Dept.Spo");
            storage.exec("DELETE FROM Dept.List");
            QElapsedTimer timer;
            timer.start();
            // Baseline lists are numbered from 1000, apart from the run+1 lists the creation uses.
            bareInsert(storage, 1000 + run);
            bestBaseline = std::min(bestBaseline, milliseconds(timer));
            // The baseline's items are removed, so the creation measured next saves into an empty
            // table.
            storage.exec("DELETE FROM Dept.Spo");

            QElapsedTimer step;
            // Each progress report records the time since the previous report, or since the step
            // timer's restart, and then restarts it. longestStep is never reset, so it ends as the
            // longest pause without a report over all runs, both moving and saving.
            auto progress = [&](int, int) {
                longestStep = std::max(longestStep, milliseconds(step));
                step.start();
                return true;
            };
            auto creation = ClientList::start(
                storage, bench.dataPath, {.List = run + 1, .Date = QDate(2024, 6, 11), .Pr = 1, .N_po = 1});
            // Both timers restart after start returns, so setting up the creation counts in
            // neither figure.
            timer.start();
            step.start();
            creation->moveAllDown(ClientOrder::ByAccount, 1, {.category = 1, .notice = 1, .weight = 20},
                                  progress);
            const double move = milliseconds(timer);
            // This is measured between the two timings, on the first run only, so it adds to
            // neither the move time nor the save time.
            if (run == 0)
                std::printf("client grid after all are chosen, first rows: %.1f ms\n",
                            firstRows(storage, ClientOrder::ByAccount));
            timer.start();
            step.start();
            creation->save(progress);
            const double save = milliseconds(timer);
            // The best run is chosen by its total, and its move and save times are kept with it,
            // so the two printed parts add up to the printed total.
            if (move + save < best) {
                best = move + save;
                bestMove = move;
                bestSave = save;
            }
        }
        // Counts the items of the last run only, since each run empties the table first.
        const int saved = storage.scalar("SELECT count(*) FROM Dept.Spo").toInt();
        std::printf("\nbest of %d runs, %d items saved\n", runs, saved);
        std::printf("  all down:                                   %7.1f ms\n", bestMove);
        std::printf("  save:                                       %7.1f ms\n", bestSave);
        std::printf("  all down and save:                          %7.1f ms\n", best);
        std::printf("  baseline, one bare INSERT ... SELECT:       %7.1f ms\n", bestBaseline);
        // For example, a best total of 300 ms against a 100 ms baseline prints 3.00.
        std::printf("  ratio: %.2f\n", best / bestBaseline);
        std::printf("  longest step between progress reports:      %7.1f ms\n", longestStep);
    } catch (const UserError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
