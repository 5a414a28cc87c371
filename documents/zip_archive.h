#pragma once

#include <QByteArray>
#include <QDir>
#include <QHash>
#include <QString>
#include <QStringList>

// A ZIP archive of the named files, built in memory: entries given as bytes are
// taken from there, the others from the files of the folder. path is where the
// archive will go, for the message; throws UserError when it cannot be built.
QByteArray zipArchive(const QString& path, const QDir& folder, const QStringList& names,
                      const QHash<QString, QByteArray>& inMemory);
