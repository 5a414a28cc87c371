/*
 * Routes the command-line tariff commands: handles() tells the tool whether a command is one of
 * the two, and run() checks for the single archive argument, then for the administrator right,
 * then loads or exports and returns the text to print.
 */
#include "tariffs/tariff_cli.h"

#include "core/errors.h"
#include "tariffs/tariff_archive.h"

namespace tariff_cli {

const QString kLoad = QStringLiteral("load-tariffs");
const QString kExport = QStringLiteral("export-tariffs");

bool handles(const QString& command) {
    return command == kLoad || command == kExport;
}

QString run(Storage& storage, const QString& dataPath, bool administrator, const QString& command,
            const QStringList& arguments) {
    // The argument count is checked before the rights, so a wrong call gets the usage text even
    // from a non-administrator.
    if (arguments.size() != 1)
        throw UserError(QStringLiteral("Использование: tarvella-cli --user ИМЯ %1 АРХИВ.zip").arg(command));
    if (!administrator)
        throw UserError("Тарифы загружает и выгружает только администратор.");
    if (command == kLoad)
        return tariff_archive::loadTariffArchive(storage, dataPath, arguments[0]).message();
    // Any command other than kLoad reaches export, so run relies on handles() having been asked
    // first.
    tariff_archive::exportTariffs(storage, arguments[0]);
    return QStringLiteral("Тарифы выгружены в %1.").arg(arguments[0]);
}

QString help() {
    return QStringLiteral(
        "  load-tariffs ZIP         replaces the tariff tables by the Paradox tables of\n"
        "                           the post's tariff archive ZIP, all or none; the set\n"
        "                           replaced is kept as the previous one (administrator)\n"
        "  export-tariffs ZIP       the current tariffs as such an archive (administrator)\n");
}

} // namespace tariff_cli
