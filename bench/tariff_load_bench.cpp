// Loading the shipped tariff set from its archive, against a baseline of reading the
// same Paradox tables with pxlib alone (open each table file, fetch every record,
// decode every field).
#include "app/install_data.h"
#include "bench/bench_store.h"
#include "core/errors.h"
#include "core/settings.h"
#include "tariffs/tariff_archive.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <zip.h>

extern "C" {
#include <paradox.h>
}

namespace {

// Set as each document's error handler so pxlib prints nothing. Failures still show up through
// return values, which readWithPxlib checks.
void quiet(pxdoc_t*, int, const char*, void*) {}

// The tables of the archive written as files of a folder, as an unzip would leave them.
QStringList extract(const QString& archivePath, const QDir& folder) {
    QStringList files;
    int error = 0;
    // If the archive cannot be opened, zip is null, the loop condition stops at once and the list
    // of files stays empty.
    zip_t* zip = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &error);
    for (zip_int64_t i = 0; zip && i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(zip, zip_uint64_t(i), 0, &st);
        // Each entry is read whole into memory, sized by its stat, then written under its own
        // entry name in folder.
        QByteArray bytes(qsizetype(st.size), '\0');
        zip_file_t* f = zip_fopen_index(zip, zip_uint64_t(i), 0);
        zip_fread(f, bytes.data(), st.size);
        zip_fclose(f);
        QFile out(folder.filePath(st.name));
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        files << out.fileName();
    }
    zip_discard(zip);
    return files;
}

// Reads every record of every table with pxlib; returns the number of values read.
long readWithPxlib(const QStringList& files) {
    long values = 0;
    for (const QString& path : files) {
        pxdoc_t* px = PX_new();
        px->errorhandler = quiet;
        // PX_open_file returns 0 on success. A table that fails to open adds no values but is
        // still freed with PX_delete.
        if (PX_open_file(px, QFile::encodeName(path).constData()) == 0) {
            const int fields = PX_get_num_fields(px);
            // The buffer is the record size plus 8 bytes of slack.
            QByteArray record(PX_get_recordsize(px) + 8, '\0');
            for (int r = 0; r < PX_get_num_records(px); ++r) {
                // An unreadable record is skipped and adds nothing to the count.
                if (!PX_get_record(px, r, record.data()))
                    continue;
                char* p = record.data();
                for (int k = 0; k < fields; ++k) {
                    pxfield_t* f = PX_get_field(px, k);
                    double d;
                    long l;
                    short s;
                    char c;
                    // Each value is decoded into a throwaway local. Types not listed become a
                    // Latin-1 string of at most the field length.
                    switch (f->px_ftype) {
                    case pxfNumber:
                        PX_get_data_double(px, p, f->px_flen, &d);
                        break;
                    case pxfLong:
                        PX_get_data_long(px, p, f->px_flen, &l);
                        break;
                    case pxfShort:
                        PX_get_data_short(px, p, f->px_flen, &s);
                        break;
                    case pxfLogical:
                        PX_get_data_byte(px, p, f->px_flen, &c);
                        break;
                    default:
                        (void)QString::fromLatin1(p, qstrnlen(p, uint(f->px_flen)));
                        break;
                    }
                    // Fields lie back to back in the record buffer, so the next one starts px_flen
                    // bytes further on.
                    p += f->px_flen;
                    ++values;
                }
            }
            PX_close(px);
        }
        PX_delete(px);
    }
    return values;
}

} // namespace

int main(int, char**) {
    try {
        QTemporaryDir dir;
        const QString dataPath = dir.filePath("Data");
        install_data::install(TARVELLA_INSTALL_DIR, dataPath, Settings::kDefaultAdminPasswordHash);
        Storage storage;
        storage.openAll(dataPath);
        const QString archive = dir.filePath("Tarify.zip");
        // The installed tariffs are exported and then unzipped, so the loader and the pxlib
        // baseline read identical tables.
        tariff_archive::exportTariffs(storage, archive);
        QDir folder(dir.filePath("tables"));
        folder.mkpath(".");
        const QStringList files = extract(archive, folder);

        const int runs = 5;
        double best = 1e300, bestBaseline = 1e300;
        long values = 0;
        // Each run times the load and then the baseline. The minimum of each is kept, and values
        // is taken from the last run.
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            tariff_archive::loadTariffArchive(storage, dataPath, archive);
            best = std::min(best, milliseconds(timer));
            timer.restart();
            values = readWithPxlib(files);
            bestBaseline = std::min(bestBaseline, milliseconds(timer));
        }
        std::printf("shipped tariff set: %lld tables, %ld values, archive %lld bytes (best of %d runs)\n",
                    qlonglong(files.size()), values, qlonglong(QFile(archive).size()), runs);
        std::printf("load-tariffs (read, check, keep previous set, replace rows): %8.2f ms\n", best);
        std::printf("baseline: pxlib alone reading the same extracted tables:     %8.2f ms   ratio %.2f\n",
                    bestBaseline, best / bestBaseline);
    } catch (const UserError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
