// Completion while typing on a large client base: one lookup of the client card
// (ClientLookup) against the bare indexed range query it runs, measured in the
// same run on the same data. Then the address lookups of the item entry window
// with a typed address: the country among the shipped countries of a direction,
// and the settlement among those of a postcode, on the shipped postcode index and
// on one of 100,000 settlements.
//
//   bench_completion [clients] [settlements]      (defaults 1000000 and 100000)

#include "app/install_data.h"
#include "bench/bench_store.h"
#include "core/settings.h"
#include "core/storage.h"
#include "reference/client_lookup.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Surnames are assembled from these pieces, so many generated surnames share their first letters
// and prefix searches find several candidates.
const char* const kSyllables[] = {"КО", "ВА", "ЛЕН",  "НО", "ВИ", "ЧЕН", "ПЕТ", "РО",
                                  "СИ", "ДО", "МЕЛЬ", "ЯН", "ГО", "РА",  "БЕ",  "ЛО",
                                  "ЖУ", "КА", "ТА",   "ЗА", "МИ", "ХО",  "ШУ",  "ФЕ"};
const char* const kEndings[] = {"ОВ", "ЕВ", "ИН", "ЕНКО", "СКИЙ", "ИЧ", "ОВА", "ИНА", "УК", "ЮК"};
const char* const kFirstNames[] = {"АЛЕКСАНДР", "АННА",    "ВИКТОР", "ГАЛИНА",  "ДМИТРИЙ", "ЕЛЕНА",
                                   "ИВАН",      "ИРИНА",   "МАРИЯ",  "НИКОЛАЙ", "ОЛЬГА",   "ПАВЕЛ",
                                   "СЕРГЕЙ",    "ТАТЬЯНА", "ЮРИЙ",   "ЯНА"};
const char* const kPatronymics[] = {"АЛЕКСАНДРОВИЧ", "ВИКТОРОВНА", "ДМИТРИЕВИЧ", "ИВАНОВНА",
                                    "НИКОЛАЕВИЧ",    "ПАВЛОВНА",   "СЕРГЕЕВИЧ",  "ЮРЬЕВНА"};

// N is the array's length, deduced from the reference, so each entry is drawn with equal chance.
template <size_t N> QString pick(std::mt19937& random, const char* const (&list)[N]) {
    return QString::fromUtf8(list[std::uniform_int_distribution<size_t>(0, N - 1)(random)]);
}

// One to three syllables plus an ending, so every surname has two to four pieces.
QString surname(std::mt19937& random) {
    QString s;
    const int syllables = std::uniform_int_distribution<int>(1, 3)(random);
    for (int k = 0; k < syllables; ++k)
        s += pick(random, kSyllables);
    return s + pick(random, kEndings);
}

// Inserts the clients in one transaction and keeps the first 100000 surnames as the pool that
// searches are drawn from. It draws from the shared generator, so everything generated later
// depends on the client count.
void generate(Storage& storage, int clients, std::mt19937& random, std::vector<QString>& surnames) {
    Storage::Transaction tx(storage);
    QSqlQuery insert(storage.db());
    insert.prepare(
        "INSERT INTO Spo.KLIENT (L_sh, F_to, I_to, O_to, Iso, Strana, Ind, Gor_to, Ul_to, Dom_to, Vip, "
        "I_strana) VALUES (?, ?, ?, ?, 'BY', 'БЕЛАРУСЬ', '220001', 'МИНСК', 'ЛЕСНАЯ', ?, 0, 1)");
    for (int k = 1; k <= clients; ++k) {
        const QString name = surname(random);
        if (surnames.size() < 100000)
            surnames.push_back(name);
        // L_sh runs from 1 to clients. All clients share the same country, postcode, town and
        // street, so the searches tell them apart by their names.
        insert.addBindValue(QString::number(k));
        insert.addBindValue(name);
        insert.addBindValue(pick(random, kFirstNames));
        insert.addBindValue(pick(random, kPatronymics));
        // House numbers cycle from 1 to 200.
        insert.addBindValue(QString::number(k % 200 + 1));
        if (!insert.exec()) {
            std::fprintf(stderr, "insert failed: %s\n", qPrintable(storage.errorMessage(insert.lastError())));
            std::exit(1);
        }
    }
    tx.commit();
}

struct Figures {
    double median = 0;
    double p99 = 0;
};

// Sorts its own copy. The median is the element at size/2 and the 99th percentile the element at
// size*99/100, which for 5000 samples are indexes 2500 and 4950. Needs at least one sample.
Figures figures(std::vector<double> micros) {
    std::sort(micros.begin(), micros.end());
    return {micros[micros.size() / 2], micros[std::min(micros.size() - 1, micros.size() * 99 / 100)]};
}

// Elapsed steady-clock time in microseconds, with fractions.
double microsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Times the lookup and the bare statement alternately on the same searches.
void compare(const char* what, size_t searches, const std::function<qint64(size_t)>& lookup,
             const std::function<qint64(size_t)>& bare) {
    // Each search runs the lookup and then the bare statement back to back, so both meet much the
    // same cache state. The two results must agree, or the program exits with 1.
    std::vector<double> lookupMicros, bareMicros;
    int hits = 0;
    for (size_t k = 0; k < searches; ++k) {
        auto start = Clock::now();
        const qint64 found = lookup(k);
        lookupMicros.push_back(microsSince(start));
        start = Clock::now();
        const qint64 expected = bare(k);
        bareMicros.push_back(microsSince(start));
        if (found != expected) {
            std::fprintf(stderr, "%s: the lookup and the bare query disagree on search %zu\n", what, k);
            std::exit(1);
        }
        // A result of -1 means nothing was found, so hits counts the searches that got an answer.
        hits += found >= 0;
    }
    const Figures l = figures(lookupMicros);
    const Figures b = figures(bareMicros);
    std::printf("%s: %zu lookups (%d hits)\n", what, searches, hits);
    std::printf("  %-26s median %8.1f us   p99 %8.1f us\n", "ClientLookup", l.median, l.p99);
    std::printf("  %-26s median %8.1f us   p99 %8.1f us\n", "bare indexed range query", b.median, b.p99);
    // A ratio above 1 means the lookup is slower than the bare statement. For example, 12 us
    // against 8 us prints 1.50.
    std::printf("  %-26s median %8.2f x    p99 %8.2f x\n\n", "ratio", l.median / b.median, l.p99 / b.p99);
}

// A statement prepared once and run with ready-made values; the first column of its first row as a number,
// -1 when it has none.
struct BareQuery {
    QSqlQuery query;
    // Prepared once and forward-only, so each run only binds and executes.
    BareQuery(Storage& storage, const QString& sql) : query(storage.db()) {
        query.setForwardOnly(true);
        if (!query.prepare(sql)) {
            std::fprintf(stderr, "prepare failed: %s\n", qPrintable(storage.errorMessage(query.lastError())));
            std::exit(1);
        }
    }
    // Values bind by position, in the order of the placeholders.
    qint64 run(const QVariantList& values) {
        for (int k = 0; k < values.size(); ++k)
            query.bindValue(k, values[k]);
        query.exec();
        const qint64 id = query.next() ? query.value(0).toLongLong() : -1;
        // finish tells the driver that no more rows will be read from this result before the next
        // exec.
        query.finish();
        return id;
    }
};

// What a person types into a completing field: the first letters of a stored name in small letters, and now
// and then a name nobody has.
QString typedPrefix(std::mt19937& random, const QString& name, int k) {
    // The prefix is from one letter up to the whole name, lowered. Every tenth search (k = 0, 10,
    // 20 and so on) gets the suffix.
    const int typed = std::uniform_int_distribution<int>(1, int(name.size()))(random);
    QString prefix = name.left(typed).toLower();
    return k % 10 == 0 ? prefix + "ЪЪ" : prefix;
}

// Uses a second store, installed with the shipped reference data and separate from the client
// store. It times country and settlement lookups there, and times settlements again after
// generated ones are added.
void settlementsAndCountries(int settlements, std::mt19937& random) {
    QTemporaryDir dir;
    const QString dataPath = dir.filePath("Data");
    install_data::install(TARVELLA_INSTALL_DIR, dataPath, Settings::kDefaultAdminPasswordHash);
    Storage storage;
    storage.openAll(dataPath);
    ClientLookup lookup(storage);

    // Countries: a direction and a typed prefix of one of its names.
    struct CountrySearch {
        QString prefix;
        QString Pr_land;
        QVariantList values;
    };
    std::vector<CountrySearch> countrySearches;
    {
        std::vector<std::pair<QString, QString>> countries;
        // Directions are compared after trim, and direction '1' is left out.
        QSqlQuery q =
            storage.exec("SELECT Country, trim(Pr_land) FROM Spo.Country WHERE trim(Pr_land) <> '1'");
        while (q.next())
            countries.emplace_back(q.value(0).toString(), q.value(1).toString());
        // Needs at least one such country.
        std::uniform_int_distribution<size_t> any(0, countries.size() - 1);
        for (int k = 0; k < 5000; ++k) {
            const auto& [name, direction] = countries[any(random)];
            CountrySearch search{typedPrefix(random, name, k), direction, {}};
            // The bare statement gets the prefix's bounds already computed, plus the direction, in
            // placeholder order, so only the statement itself is timed.
            const PrefixRange range = prefixRange(search.prefix);
            search.values = {range.from, range.end, direction};
            countrySearches.push_back(search);
        }
    }
    BareQuery bareCountry(storage,
                          "SELECT N_country, Country, ISO, Pr_land, \"Group\" FROM Spo.Country "
                          "WHERE tv_fold(Country) >= ? AND tv_fold(Country) < ? AND trim(Pr_land) = ? "
                          "ORDER BY tv_fold(Country), N_country LIMIT 1");
    compare(
        "country of a direction, shipped countries", countrySearches.size(),
        [&](size_t k) {
            auto hit = lookup.country(countrySearches[k].prefix, countrySearches[k].Pr_land);
            // The lookup's N_country is checked against the bare statement's first column, which
            // selects the same column.
            return hit ? hit->N_country : qint64(-1);
        },
        [&](size_t k) { return bareCountry.run(countrySearches[k].values); });

    // Settlements: a postcode and a typed prefix of one of its settlements.
    struct SettlementSearch {
        QString prefix;
        QString postcode;
        QVariantList values;
    };
    // The searches are drawn anew on each call, so the second comparison samples from the table
    // that includes the generated settlements.
    auto settlementSearches = [&] {
        std::vector<std::pair<QString, QString>> rows;
        QSqlQuery q = storage.exec("SELECT Name, Post FROM Spo.SOATO ORDER BY rowid");
        while (q.next())
            rows.emplace_back(q.value(0).toString(), q.value(1).toString());
        std::uniform_int_distribution<size_t> any(0, rows.size() - 1);
        std::vector<SettlementSearch> searches;
        for (int k = 0; k < 5000; ++k) {
            const auto& [name, postcode] = rows[any(random)];
            SettlementSearch search{typedPrefix(random, name, k), postcode, {}};
            const PrefixRange range = prefixRange(search.prefix);
            search.values = {range.from, range.end, postcode};
            searches.push_back(search);
        }
        return searches;
    };
    // Ties are ordered by rowid, so the bare statement has a single defined answer for the lookup
    // to match.
    BareQuery bareSettlement(storage, "SELECT Soato, Name FROM Spo.SOATO WHERE tv_fold(Name) >= ? AND "
                                      "tv_fold(Name) < ? AND Post = ? ORDER BY tv_fold(Name), rowid LIMIT 1");
    auto compareSettlements = [&](const char* what) {
        const std::vector<SettlementSearch> searches = settlementSearches();
        compare(
            what, searches.size(),
            [&](size_t k) {
                auto hit = lookup.settlement(searches[k].prefix, searches[k].postcode);
                // Soato is text, so it is turned into a number to compare with the bare
                // statement's first column.
                return hit ? hit->Soato.toLongLong() : qint64(-1);
            },
            [&](size_t k) { return bareSettlement.run(searches[k].values); });
    };
    compareSettlements("settlement of a postcode, shipped postcode index");

    // A country's postcode index: five settlements to a postcode on average.
    QElapsedTimer timer;
    timer.start();
    {
        Storage::Transaction tx(storage);
        QSqlQuery insert(storage.db());
        insert.prepare("INSERT INTO Spo.SOATO (Post, Soato, Name, Obl, Raion) VALUES (?, ?, ?, ?, ?)");
        // Postcodes span settlements/5 + 1 values. For example, 100000 settlements draw from 20001
        // postcodes, about five to each.
        std::uniform_int_distribution<int> postcode(200000, 200000 + settlements / 5);
        for (int k = 0; k < settlements; ++k) {
            insert.addBindValue(QString::number(postcode(random)));
            // Codes from 5000000000 upward are distinct and exceed 32 bits, hence the long long
            // literal.
            insert.addBindValue(QString::number(5000000000LL + k));
            // The lowered surname gets its first character replaced by one of 32 consecutive code
            // points starting at 0x0410, chosen by k, so the names spread over 32 different first
            // characters.
            insert.addBindValue(surname(random).toLower().replace(0, 1, QString(QChar(0x0410 + k % 32))));
            insert.addBindValue(QStringLiteral("Минская область"));
            insert.addBindValue(QStringLiteral("Минский"));
            if (!insert.exec()) {
                std::fprintf(stderr, "insert failed: %s\n",
                             qPrintable(storage.errorMessage(insert.lastError())));
                std::exit(1);
            }
        }
        tx.commit();
    }
    // QElapsedTimer::elapsed counts milliseconds, hence the division to get seconds.
    std::printf("generated %d settlements in %.1f s\n\n", settlements, timer.elapsed() / 1000.0);
    compareSettlements("settlement of a postcode, 100,000 more settlements");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // std::atoi gives 0 for an argument that is not a number.
    const int clients = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int settlements = argc > 2 ? std::atoi(argv[2]) : 100000;
    BenchStore bench;
    Storage& storage = bench.storage;

    // One generator with a fixed seed feeds the clients, the searches and the settlement part in
    // turn, so the same arguments reproduce the same data and the same searches.
    std::mt19937 random(20260101);
    std::vector<QString> surnames;
    QElapsedTimer timer;
    timer.start();
    generate(storage, clients, random, surnames);
    std::printf("generated %d clients in %.1f s\n\n", clients, timer.elapsed() / 1000.0);

    // What a person types: the first letters of a stored surname in small letters,
    // a letter more with every key, and now and then a name nobody has.
    std::vector<QStringList> bySurname, byFirstName;
    // Needs at least one client, so that the surname pool is not empty.
    std::uniform_int_distribution<size_t> anySurname(0, surnames.size() - 1);
    for (int k = 0; k < 5000; ++k) {
        const QString name = surnames[anySurname(random)];
        const int typed = std::uniform_int_distribution<int>(1, int(name.size()))(random);
        QString prefix = name.left(typed).toLower();
        if (k % 10 == 0)
            prefix += "ЪЪ";
        bySurname.push_back({prefix});
        // Each first-name search pairs the full surname with the first one to three letters of a
        // first name, lowered, the length cycling with k.
        byFirstName.push_back({name, pick(random, kFirstNames).left(k % 3 + 1).toLower()});
    }

    ClientLookup lookup(storage);
    // The first statement takes one prefix's two bounds and the second takes two prefixes' bounds,
    // four values in all. This matches what bounds builds for a search of one or of two prefixes.
    const char* const bareSql[] = {
        "SELECT ID_kl, F_to FROM Spo.KLIENT WHERE ifnull(F_to, '') >= ? AND ifnull(F_to, '') < ? "
        "ORDER BY ifnull(F_to, ''), ifnull(I_to, ''), ifnull(O_to, ''), ID_kl LIMIT 1",
        "SELECT ID_kl, I_to FROM Spo.KLIENT WHERE ifnull(F_to, '') >= ? AND ifnull(F_to, '') < ? "
        "AND ifnull(I_to, '') >= ? AND ifnull(I_to, '') < ? "
        "ORDER BY ifnull(F_to, ''), ifnull(I_to, ''), ifnull(O_to, ''), ID_kl LIMIT 1"};
    // Prepared once and forward-only, as in BareQuery, so each search only binds and executes.
    QSqlQuery bare[2] = {QSqlQuery(storage.db()), QSqlQuery(storage.db())};
    for (int k = 0; k < 2; ++k) {
        bare[k].setForwardOnly(true);
        bare[k].prepare(bareSql[k]);
    }
    // The bare statement gets its bounds ready-made: only the statement is timed.
    auto bounds = [](const std::vector<QStringList>& searches) {
        std::vector<QVariantList> all;
        for (const QStringList& search : searches) {
            QVariantList values;
            for (const QString& prefix : search) {
                const PrefixRange range = prefixRange(prefix);
                values << range.from << range.end;
            }
            all.push_back(values);
        }
        return all;
    };
    auto runBare = [&](QSqlQuery& query, const QVariantList& values) {
        for (int k = 0; k < values.size(); ++k)
            query.bindValue(k, values[k]);
        query.exec();
        const qint64 id = query.next() ? query.value(0).toLongLong() : -1;
        query.finish();
        return id;
    };
    const std::vector<QVariantList> surnameBounds = bounds(bySurname), firstNameBounds = bounds(byFirstName);

    // Warm the cache the way a session at the desk does.
    for (int k = 0; k < 500; ++k)
        lookup.surname(bySurname[k][0]);

    compare(
        "surname", bySurname.size(),
        [&](size_t k) {
            auto hit = lookup.surname(bySurname[k][0]);
            return hit ? hit->ID_kl : qint64(-1);
        },
        [&](size_t k) { return runBare(bare[0], surnameBounds[k]); });
    // The lookup gets the full surname and the typed first-name prefix, and the bare statement
    // gets both as ranges.
    compare(
        "first name after the surname", byFirstName.size(),
        [&](size_t k) {
            auto hit = lookup.firstName(byFirstName[k][0], byFirstName[k][1]);
            return hit ? hit->ID_kl : qint64(-1);
        },
        [&](size_t k) { return runBare(bare[1], firstNameBounds[k]); });

    // The settlement part continues the same generator, so its searches also depend on the client
    // count.
    settlementsAndCountries(settlements, random);
    return 0;
}
