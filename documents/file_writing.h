#pragma once

#include <QByteArray>
#include <QString>

// Files are written so that no half-written file ever stands at its final name:
// the bytes go to a new file beside it, are flushed to the disk, and only then is
// that file moved to its name. New files are readable by the owner and the group
// only, as they hold personal data. A symbolic link or anything but a regular file
// at a file's place is refused, never followed or replaced.

// Replaces the file at path by bytes, or leaves it as it was. Throws UserError
// naming the file and the cause when that fails.
void writeFileSafely(const QString& path, const QByteArray& bytes);

// The first half of writeFileSafely: writes bytes to a new file beside path and
// flushes it; returns that file's path. The place of path is checked first.
QString writeBeside(const QString& path, const QByteArray& bytes);
// The second half: moves a file written beside its place there, durably.
void moveIntoPlace(const QString& written, const QString& path);

// The bytes of a regular file, read without following a symbolic link; empty, with
// exists set to false, when there is no file. Throws UserError on a link,
// on anything but a regular file, and when it cannot be read.
QByteArray readFileSafely(const QString& path, bool* exists = nullptr);

// Refuses a path that is there but is not a regular file (a link, a folder, a device).
void requireRegularOrNew(const QString& path);

// Refuses a target chosen by the user that is not a regular file or a new name, or
// that lies inside the data folder, where it could replace a store or a file of the
// program.
void requireTargetOutside(const QString& path, const QString& dataPath);

// The message for a file that could not be written, with the reason.
QString fileWriteError(const QString& path, const QString& reason);
// The reason for a system error number, in words a user can act on where possible.
QString systemErrorText(int error);
