/*
 * Builds a ZIP archive wholly in memory and returns its bytes, so nothing touches the disk until
 * the caller writes them to path. The archive is written into a growable libzip buffer source,
 * with one deflated entry per name in the order of names. The bytes are then read back out of that
 * buffer. Any libzip failure becomes a UserError that names path and gives libzip's reason.
 */
#include "documents/zip_archive.h"

#include "core/errors.h"
#include "documents/file_writing.h"

#include <QFile>
#include <zip.h>

namespace {

// The fastest deflate: a registry of 100,000 items packs in a tenth of a second
// instead of a second, at about a third more bytes than the strongest level.
constexpr zip_uint32_t kCompressionLevel = 1;

} // namespace

QByteArray zipArchive(const QString& path, const QStringList& names,
                      const QHash<QString, QByteArray>& contents) {
    zip_error_t error;
    zip_error_init(&error);
    // An empty buffer source with no initial data. ZIP_TRUNCATE then starts a new, empty archive
    // inside it rather than reading one.
    zip_source_t* backing = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = backing ? zip_open_from_source(backing, ZIP_TRUNCATE, &error) : nullptr;
    if (!archive) {
        const QString reason = QString::fromLocal8Bit(zip_error_strerror(&error));
        zip_error_fini(&error);
        if (backing)
            zip_source_free(backing);
        throw UserError(fileWriteError(path, reason));
    }
    // zip_close gives up the archive's reference to its source, so this extra reference keeps
    // backing alive for the read below.
    zip_source_keep(backing); // read back once the archive is closed
    auto fail = [&](const QString& reason) {
        zip_discard(archive);
        zip_source_free(backing);
        throw UserError(fileWriteError(path, reason));
    };
    for (const QString& name : names) {
        // Each name must be a key of contents.
        const QByteArray& bytes = *contents.constFind(name);
        // With freep 0 the entry only points at bytes and is read at zip_close, so contents must
        // stay unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        if (!source)
            fail(QString::fromLocal8Bit(zip_strerror(archive)));
        const zip_int64_t entry = zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (entry < 0) {
            zip_source_free(source);
            fail(QString::fromLocal8Bit(zip_strerror(archive)));
        }
        if (zip_set_file_compression(archive, zip_uint64_t(entry), ZIP_CM_DEFLATE, kCompressionLevel) < 0)
            fail(QString::fromLocal8Bit(zip_strerror(archive)));
    }
    if (zip_close(archive) < 0)
        fail(QString::fromLocal8Bit(zip_strerror(archive)));

    QByteArray bytes;
    // Any failure to open or fully read the buffer leaves bytes empty, which is reported below
    // with the source's error text.
    if (zip_source_open(backing) == 0) {
        zip_source_seek(backing, 0, SEEK_END);
        bytes.resize(qsizetype(zip_source_tell(backing)));
        zip_source_seek(backing, 0, SEEK_SET);
        const zip_int64_t read = zip_source_read(backing, bytes.data(), zip_uint64_t(bytes.size()));
        zip_source_close(backing);
        if (read != bytes.size())
            bytes.clear();
    }
    const QString reason = QString::fromLocal8Bit(zip_error_strerror(zip_source_error(backing)));
    zip_source_free(backing);
    if (bytes.isEmpty())
        throw UserError(fileWriteError(path, reason));
    return bytes;
}
