#include "core/errors.h"
#include "core/paradox_table.h"
#include "core/storage.h"
#include "support/test_data.h"
#include "tariffs/archive_helpers.h"
#include "tariffs/tariff_archive.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// Archives mutated from the exported shipped set with a fixed seed: bytes of the
// archive or of a table flipped, archive or table truncated, entries renamed,
// duplicated or grown. Each must either load whole or be refused with a message,
// the tariffs then unchanged.
TEST(TariffArchiveFuzz, EveryMutatedArchiveLoadsWholeOrChangesNothing) {
    TestData data;
    Storage storage;
    storage.openAll(data.dataPath());
    const QByteArray original = tariff_archive::tariffArchiveBytes(storage);
    const QList<ArchiveEntry> entries = unzipEntries(original);
    const QString path = data.root() + "/fuzz.zip";
    const tariff_archive::Limits limits{
        .archiveBytes = 1 << 20, .entryBytes = 64 << 10, .totalBytes = 256 << 10, .entries = 40};
    // Durability is not what this test is about: it runs without waiting for the disk.
    storage.exec("PRAGMA Tarify.synchronous = OFF");

    std::mt19937 random(20261213);
    auto below = [&](qsizetype n) { return qsizetype(random() % quint32(std::max<qsizetype>(n, 1))); };
    const QStringList names{"a/", "../", "/", "C:\\", "..\\", "x\\"};
    int loaded = 0, refused = 0;
    for (int round = 0; round < 1000; ++round) {
        QList<ArchiveEntry> mutated = entries;
        ArchiveEntry& victim = mutated[below(mutated.size())];
        QByteArray archive;
        switch (round % 7) {
        case 0: // bytes of the archive flipped
            archive = original;
            for (int k = 1 + below(8); k > 0; --k)
                archive[below(archive.size())] = char(random());
            break;
        case 1:
            archive = original.left(below(original.size()));
            break;
        case 2: // bytes of a table flipped, mostly in its header
            for (int k = 1 + below(4); k > 0; --k)
                victim.bytes[below(random() % 2 ? 0x200 : victim.bytes.size())] = char(random());
            break;
        case 3:
            victim.bytes.truncate(below(victim.bytes.size()));
            break;
        case 4:
            victim.name = names[below(names.size())] + (random() % 2 ? victim.name.toUpper() : victim.name);
            break;
        case 5:
            mutated << ArchiveEntry{names[below(names.size())] + victim.name, victim.bytes};
            break;
        case 6:
            victim.bytes += QByteArray(below(200 << 10), char(random()));
            break;
        }
        if (archive.isNull())
            archive = zipEntries(mutated);
        writeBytes(path, archive);
        const QString before = tariffDump(storage);
        try {
            tariff_archive::loadTariffArchive(storage, data.dataPath(), path, limits);
            ++loaded;
            // Whole: every table of the archive is in the store as the archive has it.
            const QList<ArchiveEntry> stored = unzipEntries(tariff_archive::tariffArchiveBytes(storage));
            for (const ArchiveEntry& e : unzipEntries(archive))
                for (const ArchiveEntry& s : stored)
                    if (s.name.compare(e.name.section('/', -1).section('\\', -1), Qt::CaseInsensitive) == 0)
                        ASSERT_EQ(paradox::readTable(s.bytes).rows, paradox::readTable(e.bytes).rows)
                            << "round " << round;
        } catch (const UserError& e) {
            ++refused;
            ASSERT_TRUE(e.message().startsWith("Тарифы не загружены")) << e.message().toStdString();
            ASSERT_EQ(tariffDump(storage), before) << "round " << round << ": " << e.message().toStdString();
        }
    }
    EXPECT_GT(refused, 500);
    std::printf("loaded %d, refused %d\n", loaded, refused);
}

} // namespace
