#pragma once

#include <QString>
#include <QStringList>

class Storage;

// The tariff commands of the command-line tool: "load-tariffs ARCHIVE.zip" and
// "export-tariffs ARCHIVE.zip". Both need administrator rights. Returns the text
// to print; throws UserError on any refusal or failure.
namespace tariff_cli {

bool handles(const QString& command);
QString run(Storage& storage, const QString& dataPath, bool administrator, const QString& command,
            const QStringList& arguments);
// The lines of the tool's help that describe the commands.
QString help();

} // namespace tariff_cli
