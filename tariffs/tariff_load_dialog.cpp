/*
 * Runs the tariff load of the tariffs window. When a previous set exists and the user agrees, that
 * set is restored; otherwise a file dialog picks a ZIP, and the archive is loaded under a busy
 * cursor. Everything runs inside guarded with the messenger.
 */
#include "tariffs/tariff_load_dialog.h"

#include "core/errors.h"
#include "tariffs/tariff_archive.h"
#include "tariffs/tariff_messages.h"
#include "widgets/handler_guard.h"
#include "widgets/messenger.h"
#include "widgets/wait_cursor.h"

#include <QCursor> // before the busy cursor, which needs it
#include <QFileDialog>

namespace tariff_load_dialog {

bool loadTariffs(QWidget* parent, Storage& storage, Messenger& messenger, const QString& dataPath) {
    bool loaded = false;
    guarded(messenger, parent, [&] {
        tariff_archive::LoadResult result;
        if (tariff_archive::hasPreviousTariffs(dataPath) &&
            messenger.questionYesNo(parent, tariff_messages::kRestoreQuestion)) {
            result = tariff_archive::restorePreviousTariffs(storage, dataPath);
        } else {
            QFileDialog dialog(parent);
            dialog.setObjectName("ODialog1");
            dialog.setNameFilter("Файлы архивов (*.zip)");
            dialog.setFileMode(QFileDialog::ExistingFile);
            dialog.selectFile("Tarify*.*");
            // Cancelling returns from the lambda before loaded is set, so the function reports
            // false.
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
                return;
            // The wait cursor ends with this block, before the result message appears.
            WaitCursor wait;
            result = tariff_archive::loadTariffArchive(storage, dataPath, dialog.selectedFiles().first());
        }
        messenger.information(parent, result.message());
        loaded = true;
    });
    return loaded;
}

} // namespace tariff_load_dialog
