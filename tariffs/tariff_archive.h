#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

class Storage;

// The post's tariff archives: ZIP archives of Paradox tables, one per tariff
// table. Loading reads and checks the whole archive before it touches the store and
// then replaces the rows of every table it carries in one transaction, so the
// tariffs are either all the archive's or exactly the ones before. Nothing of the
// archive is ever written to disk: its entries are read into memory, within bounds.
namespace tariff_archive {

// A tariff table and the name of its file in the post's archives.
struct TariffFile {
    QString table;
    QString fileName;
};
const std::vector<TariffFile>& tariffFiles();

// Bounds that keep a hostile archive from taking the memory or the time.
struct Limits {
    qint64 archiveBytes = 64 << 20;
    qint64 entryBytes = 16 << 20; // one table, uncompressed
    qint64 totalBytes = 64 << 20; // all tables, uncompressed
    int entries = 1000;
};

struct LoadResult {
    QStringList tables;  // the tables replaced
    QStringList ignored; // entries that are no tariff tables, left alone
    QString message() const;
};

// Loads the archive at archivePath into the tariff tables. The set it replaces is
// kept as the previous set under dataPath. Throws UserError naming the entry and
// the reason; the tariffs are then unchanged.
LoadResult loadTariffArchive(Storage& storage, const QString& dataPath, const QString& archivePath,
                             const Limits& limits = {});

// The previous set, kept one generation back.
QString previousTariffsPath(const QString& dataPath);
bool hasPreviousTariffs(const QString& dataPath);
// Puts the previous set back; the set it replaces becomes the previous one.
LoadResult restorePreviousTariffs(Storage& storage, const QString& dataPath);

// The current tariff set as an archive the loader takes: every tariff table as a
// Paradox table in code page 1251.
QByteArray tariffArchiveBytes(Storage& storage);
// Writes that archive at archivePath; the file is replaced only when complete.
void exportTariffs(Storage& storage, const QString& archivePath);

} // namespace tariff_archive
