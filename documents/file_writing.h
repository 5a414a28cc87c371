#pragma once

#include <QByteArray>
#include <QString>

// Replaces the file at path by bytes, or leaves it as it was: the bytes are written
// beside it, flushed to the disk and only then moved to its name, so no half-written
// file ever stands there. Throws UserError naming the file when that fails.
void writeFileSafely(const QString& path, const QByteArray& bytes);

// The message for a file that could not be written, with the system's reason.
QString fileWriteError(const QString& path, const QString& reason);
