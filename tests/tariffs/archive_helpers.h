#pragma once

#include "core/paradox_table.h"
#include "core/storage.h"
#include "tariffs/tariff_archive.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <sys/stat.h>
#include <zip.h>

// Building and taking apart tariff archives in tests: an archive is a list of
// entries, which may repeat names, carry folders or be symbolic links.
struct ArchiveEntry {
    QString name;
    QByteArray bytes;
    bool symlink = false;
};

inline QList<ArchiveEntry> unzipEntries(const QByteArray& archive) {
    QList<ArchiveEntry> entries;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &error);
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (!zip) {
        zip_source_free(source);
        return entries;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(zip, zip_uint64_t(i), 0, &st);
        QByteArray bytes(qsizetype(st.size), '\0');
        zip_file_t* f = zip_fopen_index(zip, zip_uint64_t(i), 0);
        zip_fread(f, bytes.data(), st.size);
        zip_fclose(f);
        entries << ArchiveEntry{QString::fromUtf8(st.name), bytes};
    }
    zip_discard(zip);
    return entries;
}

// Entry names are written as raw bytes: names not in UTF-8 keep their bytes.
inline QByteArray zipEntries(const QList<ArchiveEntry>& entries, const QList<QByteArray>& rawNames = {}) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* backing = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* zip = zip_open_from_source(backing, ZIP_TRUNCATE, &error);
    zip_source_keep(backing);
    for (qsizetype k = 0; k < entries.size(); ++k) {
        const ArchiveEntry& e = entries[k];
        zip_source_t* s = zip_source_buffer(zip, e.bytes.constData(), zip_uint64_t(e.bytes.size()), 0);
        const QByteArray name = k < rawNames.size() ? rawNames[k] : e.name.toUtf8();
        // Names may repeat: each entry is added under a placeholder and renamed after.
        zip_int64_t at = zip_file_add(zip, QByteArray::number(k).constData(), s, 0);
        zip_file_rename(zip, zip_uint64_t(at), name.constData(), ZIP_FL_ENC_RAW);
        if (e.symlink)
            zip_file_set_external_attributes(zip, zip_uint64_t(at), 0, ZIP_OPSYS_UNIX,
                                             (S_IFLNK | 0777) << 16);
    }
    zip_close(zip);
    zip_source_open(backing);
    zip_source_seek(backing, 0, SEEK_END);
    QByteArray bytes(qsizetype(zip_source_tell(backing)), '\0');
    zip_source_seek(backing, 0, SEEK_SET);
    zip_source_read(backing, bytes.data(), zip_uint64_t(bytes.size()));
    zip_source_close(backing);
    zip_source_free(backing);
    return bytes;
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

// Every row of every tariff table as text, to compare whole tariff sets.
inline QString tariffDump(Storage& storage) {
    QString dump;
    for (const tariff_archive::TariffFile& file : tariff_archive::tariffFiles()) {
        QSqlQuery q = storage.exec(QString("SELECT * FROM Tarify.\"%1\" ORDER BY rowid").arg(file.table));
        dump += file.table + '\n';
        while (q.next()) {
            for (int c = 0; c < q.record().count(); ++c)
                dump += q.value(c).toString() + '|';
            dump += '\n';
        }
    }
    return dump;
}
