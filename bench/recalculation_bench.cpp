// Times the recalculation of 100,000 items in lists of several kinds and
// directions against the bare SQL statement that writes the postage of the same
// rows, on a generated store with a fixed seed: once with the items numbered in
// order, once with every item to be renumbered.
//
//   bench_recalculation [items] [runs]

#include "bench/bench_store.h"
#include "core/errors.h"
#include "core/session.h"
#include "core/storage.h"
#include "tariffs/list_recalculation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>

namespace {

// The lists of the generated store: kind, direction, and their share of the items.
struct ListShape {
    // Written both as Dept.List.Pr and as each item's Pr. Every kind here has a row in Tarify.Vpo
    // from fillTariffs, and kinds 2, 8 and 47 also have rows keyed by Po in the weight-band
    // tables.
    int kind;
    int direction;
    // Fraction of the item count for this list. The last list ignores its share and takes whatever
    // is left, so rounding down never loses items.
    double share;
    const char* what;
};

constexpr ListShape kLists[] = {
    {1, 1, 0.35, "letters within the country"}, {4, 1, 0.15, "parcels within the country"},
    {2, 2, 0.20, "letters to the CIS"},         {8, 3, 0.20, "letters far abroad (by country group)"},
    {47, 1, 0.10, "e-commerce items"},
};

void fillTariffs(Storage& storage) {
    storage.exec("INSERT INTO Spo.FIRM_N (UNN, Firm_N, P_discount, B_Firm, NdsTar, S_Dogovor) "
                 "VALUES ('100000001', 'Бенчмарк', 10, 1, 0, 1)");
    storage.exec(
        "INSERT INTO Tarify.Vpo (Npp_vpo, P_vpon, P_vponf, P_vponfb, P_order, P_step, M_po, Insurance, "
        "Glass, Nds, P_par, P_parF) VALUES "
        "(1, 1.00, 1.20, 1.10, 0.25, 0.30, 20, 3, 50, 20, 0.05, 0), "
        "(2, 0, 0, 0, 0, 0, 20, 0, 0, 20, 0.05, 0), "
        "(4, 1.10, 1.32, 0, 0, 0, 1000, 3, 50, 20, 2.50, 3.00), "
        "(8, 0, 0, 0, 0, 0, 20, 0, 0, 20, 0.10, 0), "
        "(47, 0, 0, 0, 0, 0, 0, 0, 0, 20, 0, 0)");
    // Bands for kind 2 stop at 2000, which is why fillLists caps the weight of direction-2 items
    // at 2000.
    storage.exec("INSERT INTO Tarify.Sng (Po, M_diap, Sng, Sng_p) VALUES "
                 "(2, 20, 1.90, 2.40), (2, 50, 2.60, 3.10), (2, 100, 3.70, 4.20), (2, 250, 5.90, 6.50), "
                 "(2, 500, 9.80, 10.60), (2, 1000, 15.40, 16.90), (2, 2000, 24.80, 27.10)");
    storage.exec(R"(INSERT INTO Tarify.D_Sng (Po, "Order", Cena, P_cena, "Limit", P_Limit, P_Limitf) )"
                 "VALUES (2, 1.20, 1.50, 0.02, 0, 0, 0)");
    storage.exec(
        "INSERT INTO Tarify.Dz (Po, M_diap, Dz, Dz_p, Dz2, Dz2_p, Dz3, Dz3_p) VALUES "
        "(8, 20, 2.1, 2.6, 2.4, 2.9, 2.8, 3.3), (8, 50, 3.0, 3.6, 3.4, 4.0, 3.9, 4.6), "
        "(8, 100, 4.4, 5.1, 5.0, 5.8, 5.7, 6.6), (8, 250, 7.9, 9.0, 8.8, 10.1, 10.0, 11.5), "
        "(8, 500, 13.5, 15.2, 15.1, 17.0, 17.2, 19.4), (8, 1000, 22.9, 25.6, 25.7, 28.8, 29.3, 32.9), "
        "(8, 2000, 38.0, 42.5, 42.6, 47.8, 48.6, 54.6)");
    storage.exec(R"(INSERT INTO Tarify.D_Dz (Po, "Order", Cena, P_cena, "Limit", P_limit, P_limitf) )"
                 "VALUES (8, 1.40, 1.80, 0.03, 1000, 12.50, 14.00)");
    storage.exec("INSERT INTO Tarify.Ecom (S_Remit, Parcer, Po) VALUES "
                 "(500, 3.20, 47), (1000, 4.10, 47), (2000, 5.30, 47), (5000, 7.90, 47), (10000, 11.60, 47)");
    // N_notice holds 0, 1, 2 and 5, the same values fillLists picks for each item's Uved.
    storage.exec("INSERT INTO Tarify.Notice (Notice, N_rbn, N_rbf, N_sng, N_dz, N_notice) VALUES "
                 "('Без уведомления', 0, 0, 0, 0, 0), ('Простое', 0.70, 0.84, 1.60, 2.10, 1), "
                 "('Заказное', 1.30, 1.56, 2.40, 3.20, 2), ('Электронное', 0.40, 0.48, 1.10, 1.50, 5)");
}

// Adds the lists and their items, numbered 1, 2, 3 … in each list.
std::vector<qint64> fillLists(Storage& storage, int itemCount) {
    // A fixed seed gives the same store on every start, so totals and timings can be compared
    // between starts.
    std::mt19937 random(20240506);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    auto chance = [&](double p) { return std::bernoulli_distribution(p)(random); };

    std::vector<qint64> rows;
    // All lists and items go in under one transaction with a single prepared insert reused per
    // item. A failed insert throws before commit.
    Storage::Transaction transaction(storage);
    QSqlQuery insert(storage.db());
    insert.prepare(
        "INSERT INTO Dept.Spo (Nom, F_to, I_to, List, Unn, N_po, Pr, Tip, Data, Mkat, Otpr, Strana, Uved, "
        "Mas, Cena, Summa, Vruch, N_tpo) VALUES (?, ?, 'Иван', ?, '100000001', ?, ?, 2, '2024-05-06', ?, ?, "
        "?, ?, ?, ?, 0, ?, ?)");
    int made = 0;
    for (int k = 0; k < std::ssize(kLists); ++k) {
        const ListShape& shape = kLists[k];
        const int list = k + 1;
        storage.exec("INSERT INTO Dept.List (List, UNN, Date, Amount, Pr, N_po, Oplata, Dog) "
                     "VALUES (?, '100000001', '2024-05-06', 0, ?, ?, 0, 0)",
                     {list, shape.kind, shape.direction});
        // max(rowid) is the row of the list just inserted. main later recalculates these rows in
        // this order.
        rows.push_back(storage.scalar("SELECT max(rowid) FROM Dept.List").toLongLong());
        // With 99999 items: int(34999.65)=34999, 14999, 19999 and 19999, and the last list gets
        // 99999-89996=10003.
        const int count = k + 1 == std::ssize(kLists) ? itemCount - made : int(itemCount * shape.share);
        for (int n = 0; n < count; ++n) {
            const bool parcel = shape.kind == 4 || shape.kind == 47;
            // Parcels weigh a whole 100..9000. Other items weigh 5..2000, and for about 30% that
            // is divided by 10, giving 0.5..200.
            const double weight = parcel ? pick(100, 9000) : pick(5, 2000) / (chance(0.3) ? 10.0 : 1.0);
            const double value = chance(0.25) ? pick(1, 500) : 0;
            const int notice = std::array{0, 1, 2, 5}[pick(0, 3)];
            insert.addBindValue(n + 1);
            insert.addBindValue(QString("Получатель %1").arg(made + n));
            insert.addBindValue(list);
            insert.addBindValue(shape.direction);
            insert.addBindValue(shape.kind);
            insert.addBindValue(chance(0.3) ? 1 : 2);
            insert.addBindValue(pick(1, 2));
            insert.addBindValue(chance(0.1) ? 1 : 0);
            insert.addBindValue(notice);
            // Keeps direction-2 items inside the highest Sng band of 2000.
            insert.addBindValue(shape.direction == 2 ? std::min(weight, 2000.0) : weight);
            insert.addBindValue(value);
            insert.addBindValue(chance(0.05) ? 1 : 0);
            insert.addBindValue(pick(1, 3));
            // The UserError reaches main's catch, which prints the storage message and exits with
            // 1.
            if (!insert.exec())
                throw UserError(storage.errorMessage(insert.lastError()));
        }
        made += count;
    }
    transaction.commit();
    return rows;
}

// Takes the postage off the items and, for the renumbering case, spreads their
// numbers out as deletions leave them, so that every item gets a new number.
void resetItems(Storage& storage, bool gaps) {
    // Nom = 2*Nom+1 maps 1, 2, 3 to 3, 5, 7, so no item keeps an unbroken 1..n numbering. Applied
    // a second time in the same run, after the baseline, it spreads the numbers further (7, 11,
    // 15).
    storage.exec(gaps ? "UPDATE Dept.Spo SET Summa = 0, Nom = 2 * Nom + 1" : "UPDATE Dept.Spo SET Summa = 0");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A non-numeric argument makes toInt return 0.
    const int itemCount = argc > 1 ? QString(argv[1]).toInt() : 100000;
    const int runs = argc > 2 ? QString(argv[2]).toInt() : 5;
    try {
        BenchStore bench;
        Storage& storage = bench.storage;
        fillTariffs(storage);
        const std::vector<qint64> lists = fillLists(storage, itemCount);
        std::printf("%d items in %zu lists:\n", itemCount, lists.size());
        for (int k = 0; k < std::ssize(kLists); ++k)
            std::printf("  list %d: kind %d, %s, %d items\n", k + 1, kLists[k].kind, kLists[k].what,
                        storage.scalar("SELECT count(*) FROM Dept.Spo WHERE List = ?", {k + 1}).toInt());

        Session session;
        // The gaps pass starts from whatever numbering the in-order pass left behind.
        for (bool gaps : {false, true}) {
            double best = 1e300;
            double bestBaseline = 1e300;
            for (int run = 0; run < runs; ++run) {
                resetItems(storage, gaps);
                QElapsedTimer timer;
                timer.start();
                // Writes Summa of every item in lists 1 to lists.size(), the list numbers
                // fillLists gave. The bound term (1.5, 2.5, …) changes with each run.
                storage.exec("UPDATE Dept.Spo SET Summa = round(Mas * 0.0123 + Cena * 0.03 + ?, 2) "
                             "WHERE List BETWEEN 1 AND ?",
                             {1.5 + run, int(lists.size())});
                bestBaseline = std::min(bestBaseline, milliseconds(timer));

                // Resets again, so the recalculation starts from the same zeroed Summa as the
                // baseline.
                resetItems(storage, gaps);
                timer.start();
                for (qint64 list : lists)
                    recalculateList(storage, session, list);
                best = std::min(best, milliseconds(timer));
            }
            // Lists were inserted with Amount 0. The sum is read after the last run of this pass,
            // where the recalculation ran after the baseline.
            const double total = storage.scalar("SELECT sum(Amount) FROM Dept.List").toDouble();
            std::printf("\n%s (best of %d runs; total postage %.2f)\n",
                        gaps ? "items numbered with gaps: every item renumbered and re-priced"
                             : "items numbered in order: every item re-priced",
                        runs, total);
            std::printf("  list recalculation (numbering, pricing, totals): %7.1f ms\n", best);
            std::printf("  baseline, one UPDATE writing Summa of the rows:  %7.1f ms\n", bestBaseline);
            // Above 1 means the full recalculation took longer than the single UPDATE.
            std::printf("  ratio: %.2f\n", best / bestBaseline);
        }
    } catch (const UserError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
