#include "documents/file_writing.h"

#include "core/errors.h"

#include <QDir>
#include <QSaveFile>

QString fileWriteError(const QString& path, const QString& reason) {
    return QStringLiteral("Не удалось записать файл «%1»: %2").arg(QDir::toNativeSeparators(path), reason);
}

void writeFileSafely(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw UserError(fileWriteError(path, file.errorString()));
}
