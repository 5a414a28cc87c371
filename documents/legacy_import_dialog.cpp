/*
 * Lets the user pick the old program's folder, confirms the replacement, then runs
 * legacy_import::importLegacy with a modal progress window fed through its callback. The store's
 * connections are closed before the import and reopened on dataPath after it, and the report is
 * shown only when the import returned.
 */
#include "documents/legacy_import_dialog.h"

#include "core/storage.h"
#include "documents/document_messages.h"
#include "documents/legacy_import.h"
#include "widgets/handler_guard.h"
#include "widgets/messenger.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QProgressDialog>

namespace legacy_import_dialog {

bool importLegacy(QWidget* parent, Storage& storage, Messenger& messenger, const QString& dataPath,
                  const QString& adminPasswordHash) {
    QFileDialog chooser(parent, "Папка прежней программы");
    chooser.setObjectName("legacyFolderDialog");
    chooser.setFileMode(QFileDialog::Directory);
    chooser.setOption(QFileDialog::ShowDirsOnly);
    // Cancelling the chooser, or accepting with nothing selected, returns false before any
    // connection is closed.
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return false;
    const QString folder = chooser.selectedFiles().first();
    if (!messenger.warningOkNo(parent,
                               document_messages::legacyImportQuestion(QDir::toNativeSeparators(folder))))
        return false;

    QProgressDialog progress(parent);
    progress.setObjectName("legacyImportProgress");
    progress.setWindowTitle("Перенос данных");
    // With no cancel button the import cannot be stopped halfway from the window.
    progress.setCancelButton(nullptr);
    progress.setRange(0, 100);
    progress.setMinimumDuration(0);
    progress.setWindowModality(Qt::WindowModal);
    auto show = [&](const QString& stage, int percent) {
        progress.setLabelText(stage);
        progress.setValue(percent);
        // Repaints the window between stages while the import runs on this thread, without letting
        // user input reach the parent meanwhile.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };

    legacy_import::Report report;
    bool imported = false;
    // The stores are replaced as files: the connection lets go of them first.
    for (schema::Alias alias : {schema::Alias::Out, schema::Alias::Tarify, schema::Alias::Dept,
                                schema::Alias::Spo, schema::Alias::User})
        storage.DataBaseClose(alias);
    guarded(messenger, parent, [&] {
        report = legacy_import::importLegacy(folder, dataPath, adminPasswordHash, show);
        // Reached only when importLegacy returns; if it throws, imported stays false and no report
        // is shown.
        imported = true;
    });
    progress.close();
    // Runs after the import whether it completed or threw.
    guarded(messenger, parent, [&] { storage.openAll(dataPath); });
    if (imported)
        messenger.information(parent, report.text());
    return imported;
}

} // namespace legacy_import_dialog
