// Times the registry export of a list of 100,000 items against a baseline in the
// same run: one query reading the same rows and the writing of the same bytes.
//
//   bench_export [items] [runs]

#include "bench/bench_store.h"
#include "core/errors.h"
#include "core/storage.h"
#include "documents/file_writing.h"
#include "documents/registry_export.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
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

// One list of registered letters within the country with every exported field filled.
qint64 fillList(Storage& storage, int itemCount) {
    // A fixed seed makes every process generate the same rows, so figures from separate runs
    // compare on equal data.
    std::mt19937 random(20260305);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    auto any = [&](const auto& words) { return QString(words[pick(0, int(std::size(words)) - 1)]); };

    Storage::Transaction transaction(storage);
    // No rows are deleted first: fillList runs once per process on the store BenchStore provides.
    storage.exec("INSERT INTO Dept.List (List, UNN, Date, Amount, Pr, N_po, Oplata, Dog, Npnoc) "
                 "VALUES (1, '999000001', '2026-03-05', 0, 2, 1, 1, 0, 0)");
    // Takes the highest rowid as the row of the list just inserted.
    const qint64 list = storage.scalar("SELECT max(rowid) FROM Dept.List").toLongLong();
    // Prepared once, then bound and executed for each item, so the statement is parsed a single
    // time.
    QSqlQuery insert(storage.db());
    // Twenty-one placeholders, bound in the order of the values list below. The other columns are
    // fixed: list 1, the UNN that matches Dept.List and Spo.FIRM_N, one date and time, and the
    // country columns BY and Беларусь.
    insert.prepare(
        "INSERT INTO Dept.Spo (Nom, F_to, I_to, O_to, List, Unn, N_po, Pr, Tip, Data, Mkat, Otpr, Strana, "
        "Time, Uved, Iso, Ind, Ind_name, Gor_to, Obl_to, Raion_to, Ul_to, Dom_to, K_to, Kv_to, Mas, Cena, "
        "Np, Pravit, Summa, To_str, Vruch, N_tpo, Sjarlik, Comments, TEL_POL) VALUES (?, ?, ?, "
        "'Петрович', 1, '999000001', 1, 2, 2, '2026-03-05', 2, 1, 0, '10:15:00', ?, 'BY', ?, ?, ?, ?, "
        "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'Беларусь', 0, 0, ?, ?, ?)");
    for (int n = 1; n <= itemCount; ++n) {
        const QString town = any(kTowns);
        const QString index = QString::number(pick(200000, 247999));
        // Each pick(0, m) ? none : value fills a field in one case out of m + 1. For example,
        // Raion_to is "Центральный" in about a third of the items and Cena is set in about a
        // quarter. Mas is pick(5, 2000), divided by 10 in a third of cases, so 437 becomes 437 or
        // 43.7. Ind_name joins the town and the index's last two digits, so Брест with 220417
        // gives "Брест 17". Sjarlik for n = 1 is RR100000001BY.
        const QVariantList values = {n,
                                     any(kSurnames),
                                     any(kNames),
                                     std::array{0, 1, 2, 5}[pick(0, 3)],
                                     index,
                                     town + ' ' + index.right(2),
                                     town,
                                     any(kRegions),
                                     pick(0, 2) ? QString() : QString("Центральный"),
                                     any(kStreets),
                                     QString::number(pick(1, 150)),
                                     pick(0, 4) ? QString() : QString::number(pick(1, 3)),
                                     QString::number(pick(1, 300)),
                                     pick(5, 2000) / (pick(0, 2) ? 1.0 : 10.0),
                                     pick(0, 3) ? 0.0 : pick(100, 50000) / 100.0,
                                     pick(0, 5) ? 0.0 : pick(100, 20000) / 100.0,
                                     pick(0, 9) ? 0 : pick(1, 2),
                                     pick(150, 4000) / 100.0,
                                     QString("RR%1BY").arg(100000000 + n),
                                     pick(0, 3) ? QString() : QString("Звонить заранее"),
                                     QString("37529%1").arg(pick(1000000, 9999999))};
        // Binds positionally in the values list's order, which matches the placeholders in the
        // statement.
        for (const QVariant& value : values)
            insert.addBindValue(value);
        // A failed insert ends the bench through main's catch, with the storage's message and exit
        // code 1.
        if (!insert.exec())
            throw UserError(storage.errorMessage(insert.lastError()));
    }
    transaction.commit();
    return list;
}

// Reads every exported field of the list's items with one query, as the export does.
void readRows(Storage& storage) {
    // The same 30 columns and the same I_nom order the export reads, for list number 1 as fillList
    // writes it.
    QSqlQuery q =
        storage.exec("SELECT Nom, F_to, I_to, O_to, Iso, To_str, Ind, Ind_name, Obl_to, Raion_to, Gor_to, "
                     "Ul_to, K_to, Dom_to, Kv_to, N_tpo, Tip, Uved, Mkat, Otpr, Vruch, Mas, Cena, Summa, "
                     "Strana, Np, Pravit, Sjarlik, Comments, TEL_POL FROM Dept.Spo WHERE List = ? "
                     "ORDER BY I_nom",
                     {1});
    // Counting the non-null values uses every fetched value, so the read cannot be cut short, and
    // gives a check that rows came back.
    qint64 touched = 0;
    while (q.next())
        for (int k = 0; k < 30; ++k)
            touched += q.value(k).isNull() ? 0 : 1;
    // An empty result would make the baseline time a query that reads nothing, so it stops the
    // bench instead.
    if (touched == 0)
        throw UserError("no rows read");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // toInt gives 0 for text that is not a number.
    const int itemCount = argc > 1 ? QString(argv[1]).toInt() : 100000;
    const int runs = argc > 2 ? QString(argv[2]).toInt() : 3;
    try {
        BenchStore bench;
        Storage& storage = bench.storage;
        const QString& dataPath = bench.dataPath;
        // The sender's firm row, under the same UNN 999000001 that the list and its items carry.
        storage.exec("INSERT INTO Spo.FIRM_N (UNN, Firm_N, TEL_OTPR, EL_ADR) "
                     "VALUES ('999000001', 'Бенчмарк', '375170000001', 'post@example.by')");
        storage.exec("INSERT INTO Tarify.T_po (I_po, I_pb, I_pz, Tpo) VALUES (2, 2, 22, 'Письмо заказное')");
        const qint64 list = fillList(storage, itemCount);

        const QString archive = bench.dir.filePath("Reestr.zip");
        // The registry file is written where the export places it, and read back below for the
        // baseline.
        const QString registryFile = QDir(registry::exportFolder(dataPath)).filePath(registry::kFileName);
        const QString copy = bench.dir.filePath("copy");
        // Each best time starts at 1e300, so the first run's time always replaces it.
        double bestRegistry = 1e300, bestRegistryBaseline = 1e300;
        double bestExport = 1e300, bestExportBaseline = 1e300;
        QByteArray registryBytes, archiveBytes;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            // The first figure: composing the registry and writing it safely, without the archive.
            writeFileSafely(registryFile, registry::composeRegistry(storage, list));
            bestRegistry = std::min(bestRegistry, milliseconds(timer));

            timer.start();
            // The second figure: the whole export, including the ZIP.
            registry::exportRegistry(storage, list, dataPath, archive);
            bestExport = std::min(bestExport, milliseconds(timer));

            // Reads back the bytes the program wrote, outside the timing, so the baselines write
            // exactly the same content. The sizes printed at the end are those of the last run.
            QFile written(registryFile);
            written.open(QIODevice::ReadOnly);
            registryBytes = written.readAll();
            QFile zipped(archive);
            zipped.open(QIODevice::ReadOnly);
            archiveBytes = zipped.readAll();

            // The registry baseline is the single query plus writing the same CSV bytes.
            timer.start();
            readRows(storage);
            writeFileSafely(copy + ".csv", registryBytes);
            const double baseline = milliseconds(timer);
            bestRegistryBaseline = std::min(bestRegistryBaseline, baseline);
            // The export baseline reuses the registry baseline's time and adds writing the ready
            // ZIP bytes. It never composes or compresses.
            timer.start();
            writeFileSafely(copy + ".zip", archiveBytes);
            bestExportBaseline = std::min(bestExportBaseline, baseline + milliseconds(timer));
        }
        std::printf("%d items, registry %lld bytes, archive %lld bytes (best of %d runs)\n", itemCount,
                    qlonglong(registryBytes.size()), qlonglong(archiveBytes.size()), runs);
        std::printf("registry file (compose, write Reestr.csv):          %9.1f ms\n", bestRegistry);
        std::printf("baseline: one query reading the rows, same bytes:   %9.1f ms   ratio %.2f\n",
                    bestRegistryBaseline, bestRegistry / bestRegistryBaseline);
        std::printf("whole export (registry, ZIP, both files in place):  %9.1f ms\n", bestExport);
        std::printf("baseline: the same, writing the ready ZIP bytes:    %9.1f ms   ratio %.2f\n",
                    bestExportBaseline, bestExport / bestExportBaseline);
    } catch (const UserError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
