#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

// A ZIP archive of the named entries, built in memory from their contents. path is
// where the archive will go, for the message; throws UserError when it cannot be built.
QByteArray zipArchive(const QString& path, const QStringList& names,
                      const QHash<QString, QByteArray>& contents);
