/*
 * Runs the document commands for a dispatch list: print preview, envelopes, registry export and
 * archiving. Each command asks the user what it needs through dialogs and then runs its work
 * inside guarded, whose false result ends the command. What was done is passed to the optional
 * report callback. Long work goes through a ProgressWindow whose advance result can stop it, and a
 * stopped export or archive is reported as such.
 */
#include "documents/document_dialogs.h"

#include "core/errors.h"
#include "documents/archive.h"
#include "documents/dispatch_list.h"
#include "documents/dispatch_list_preview.h"
#include "documents/document_messages.h"
#include "documents/envelope_calibration_dialog.h"
#include "documents/envelope_dialog.h"
#include "documents/envelope_preview.h"
#include "documents/envelopes.h"
#include "documents/registry_export.h"
#include "widgets/handler_guard.h"
#include "widgets/messenger.h"
#include "widgets/progress_window.h"
#include "widgets/wait_cursor.h"
#include "widgets/widget_messages.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <memory>
#include <optional>

namespace document_commands {
void printList(QWidget* parent, Storage& storage, Messenger& messenger, qint64 listRowId, int listNumber,
               const Report& report) {
    // The optional lets the preview be built inside the guarded lambda and still live on
    // afterwards for exec. If begin or the preview's first composing step throws, preview stays
    // empty and the command ends.
    std::optional<DispatchListPreview> preview;
    if (!guarded(messenger, parent, [&] {
            WaitCursor busy;
            auto list = std::make_unique<DispatchList>(storage);
            list->begin(listRowId);
            // The DispatchList is moved into the preview, which keeps composing it while it is
            // shown.
            preview.emplace(std::move(list), QStringLiteral("Список %1").arg(listNumber), messenger, parent);
        }))
        return;
    if (report)
        QObject::connect(&*preview, &DispatchListPreview::reported, &*preview, report);
    preview->exec();
}

void printEnvelopes(QWidget* parent, Storage& storage, Messenger& messenger, const QString& dataPath,
                    qint64 listRowId, int listNumber, qint64 itemRowId, const Report& report) {
    // The layout file is read at each command, so that a site's change shows at once.
    const LoadedEnvelopeLayout loaded = loadEnvelopeLayout(dataPath);
    if (!loaded.problem.isEmpty())
        messenger.information(parent, loaded.problem);
    QSettings settings; // the calibration belongs to this workstation's printer
    EnvelopeDialog dialog(loaded.layout, parent);
    // The calibration dialog is a child of the envelope dialog and shares settings, so
    // readEnvelopeCalibration below sees any calibration saved during this command.
    QObject::connect(&dialog, &EnvelopeDialog::calibrationRequested, &dialog, [&] {
        EnvelopeCalibrationDialog calibration(loaded.layout, settings, messenger, &dialog);
        calibration.exec();
    });
    if (dialog.exec() != QDialog::Accepted)
        return;
    const EnvelopeFormat& format = loaded.layout.format(dialog.formatId());
    EnvelopeRequest request{.listRowId = listRowId, .sender = dialog.sender()};
    if (dialog.selectedOnly())
        request.itemRowId = itemRowId;
    QList<Envelope> envelopes;
    if (!guarded(messenger, parent, [&] {
            WaitCursor busy;
            envelopes = composeEnvelopes(storage, request);
        }))
        return;
    EnvelopePreview preview(
        EnvelopePainter(format, loaded.layout.fontFamily, readEnvelopeCalibration(settings, format.id)),
        envelopes, QStringLiteral("Конверты, список %1").arg(listNumber), messenger, parent);
    if (report)
        QObject::connect(&preview, &EnvelopePreview::reported, &preview, report);
    preview.exec();
}

QString exportList(QWidget* parent, Storage& storage, Messenger& messenger, const QString& dataPath,
                   qint64 listRowId, const Report& report) {
    QFileDialog dialog(parent, "Выгрузка реестра", QString(), "Файлы архивов реестра (*.zip)");
    dialog.setObjectName("SDialog1");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The dialog's own overwrite question is turned off because it would check the name before
    // .zip is added; choosing "Reestr" is checked below as "Reestr.zip".
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.selectFile("Reestr");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // The extension is added only when the name lacks it; an existing file is
    // replaced only when the user says so.
    QString archivePath = dialog.selectedFiles().constFirst();
    if (!archivePath.endsWith(".zip", Qt::CaseInsensitive))
        archivePath += ".zip";
    if (QFileInfo::exists(archivePath) &&
        !messenger.questionYesNo(parent, widget_messages::replaceFile(QFileInfo(archivePath).fileName())))
        return {};
    // written stays false when the work throws, so the function returns an empty path after both a
    // stop and an error; only a stop is reported.
    bool written = false;
    guarded(messenger, parent, [&] {
        ProgressWindow progress(parent, "Выгрузка реестра");
        written = registry::exportRegistry(
            storage, listRowId, dataPath, archivePath,
            [&progress](qint64 done, qint64 total) { return progress.advance(done, total); });
        if (!written && report)
            report(document_messages::kExportStopped);
    });
    return written ? archivePath : QString();
}

bool archiveLists(QWidget* parent, Storage& storage, Messenger& messenger, const QString& dataPath,
                  const Report& report) {
    if (!messenger.warningOkNo(parent, document_messages::kArchiveQuestion))
        return false;
    bool stopped = false;
    guarded(messenger, parent, [&] {
        ProgressWindow progress(parent, "Архивация");
        // An empty result from archiveAndClear is taken to mean the user stopped the work; today's
        // date is passed in.
        stopped = archive::archiveAndClear(
                      storage, dataPath, QDate::currentDate(),
                      [&progress](qint64 done, qint64 total) { return progress.advance(done, total); })
                      .isEmpty();
        if (stopped && report)
            report(document_messages::kArchiveStopped);
    });
    return !stopped;
}

// Returns the chosen path, or an empty string when the user cancels. The title with .pdf is the
// proposed name.
QString askPdfPath(QWidget* parent, const QString& caption, const QString& title) {
    QFileDialog dialog(parent, caption, title + ".pdf", "Файлы PDF (*.pdf)");
    dialog.setObjectName("pdfDialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("pdf");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace document_commands
