// The administrator moves an older installation in from the main window: the
// folder is chosen, the replacement confirmed, the progress shown, and the report
// or the refusal shown at the end.
#include "core/storage.h"
#include "documents/document_messages.h"
#include "documents/legacy_fixture.h"
#include "support/main_window_fixture.h"
#include "support/modal.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>

namespace {

struct Fixture : MainWindowFixture {
    QStringList progressSeen; // the stages the progress window showed

    // Chooses the old installation's folder in the folder dialog as a person
    // would, by typing its name, confirms the replacement and lets the import run.
    void importFrom(const QString& folder) {
        messenger.answers = {true};
        QTimer watch;
        watch.setInterval(0); // looks at every pass of the event loop the import lets through
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* progress = window->findChild<QProgressDialog*>("legacyImportProgress");
            if (progress && progress->isVisible() && !progressSeen.contains(progress->labelText()))
                progressSeen << progress->labelText();
        });
        watch.start();
        // The administrator's login shows the administration menu.
        action("N4")->setVisible(true);
        whileModal(
            [&](QDialog* dialog) {
                auto* chooser = qobject_cast<QFileDialog*>(dialog);
                QVERIFY(chooser);
                QCOMPARE(chooser->objectName(), QString("legacyFolderDialog"));
                chooser->setDirectory(QFileInfo(folder).absolutePath());
                auto* name = chooser->findChild<QLineEdit*>("fileNameEdit");
                QVERIFY(name);
                name->setFocus();
                QTest::keyClicks(name, QFileInfo(folder).fileName());
                QTest::keyClick(name, Qt::Key_Return);
            },
            [&] { trigger("importLegacyAction"); });
    }
    int clients() { return storage.scalar("SELECT count(*) FROM Spo.KLIENT").toInt(); }
    QString organisation() { return storage.scalar("SELECT Firm_N FROM Spo.FIRM_N").toString(); }
};

} // namespace

class LegacyImportWindowTest : public QObject {
    Q_OBJECT
private slots:
    void theOldInstallationArrivesWithItsReport() {
        LegacyInstallation old(12);
        Fixture f;
        f.importFrom(old.folder());

        QCOMPARE(f.messenger.shown.size(), 2);
        QCOMPARE(f.messenger.shown[0],
                 document_messages::legacyImportQuestion(QDir::toNativeSeparators(old.folder())));
        const QString report = f.messenger.shown[1];
        QVERIFY2(report.contains("main/KLIENT.DB — KLIENT (Spo): прочитано 2, сохранено 2"),
                 qPrintable(report));
        QVERIFY(f.progressSeen.contains(document_messages::stepTable("main/KLIENT.DB")));
        QVERIFY(f.progressSeen.contains(document_messages::stepTableIndexes("main/KLIENT.DB")));
        QVERIFY(f.progressSeen.contains(document_messages::kStepVerify));

        // The window works on the imported tables.
        QCOMPARE(f.clients(), 2);
        QCOMPARE(f.storage.scalar("SELECT F_to FROM Spo.KLIENT WHERE ID_kl = 2").toString(),
                 QString("ПЕТРОВА"));
        QCOMPARE(f.organisation(), QString("ОАО «Беларуськалий-Сервис»"));
        QCOMPARE(f.storage.scalar("SELECT count(*) FROM Dept.List").toInt(), 2);
    }

    void aDamagedTableIsRefusedWithTheReportAndNothingReplaced() {
        LegacyInstallation old(12);
        old.damageTable("Main/KLIENT.DB");

        Fixture f;
        const int clientsBefore = f.clients();
        const QString organisationBefore = f.organisation();
        f.importFrom(old.folder());

        QCOMPARE(f.messenger.shown.size(), 2);
        const QString refusal = f.messenger.shown[1];
        QVERIFY2(refusal.contains("KLIENT.DB") && refusal.contains("прочитано"), qPrintable(refusal));
        QCOMPARE(f.clients(), clientsBefore);
        QCOMPARE(f.organisation(), organisationBefore);
        QVERIFY(!QFileInfo::exists(f.data.root() + "/.Data.import"));
        QVERIFY(QDir(f.data.root()).entryList({"Data.before-import-*"}, QDir::AllEntries).isEmpty());
    }
};

QTEST_MAIN(LegacyImportWindowTest)
#include "legacy_import_window_test.moc"
