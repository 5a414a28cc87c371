/*
 * Gives each test its own copy of the installation data. The data is installed once per process
 * into a static temporary folder, then copied into a new temporary folder for each TestData, which
 * also writes a settings file beside it.
 */
#include "support/test_data.h"

#include "app/install_data.h"
#include "core/settings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <stdexcept>

namespace {

// The installation data is laid out once per test process and copied for each test.
const QString& templateData() {
    // Function statics are built on the first call only, and the folder is removed when the
    // process exits.
    static QTemporaryDir dir;
    static const QString path = [] {
        QString p = dir.filePath("Data");
        install_data::install(TARVELLA_INSTALL_DIR, p, Settings::kDefaultAdminPasswordHash);
        return p;
    }();
    return path;
}

// Hidden entries are included so the copy is complete. QFile::copy fails on any error, including
// an existing target, and that stops the test with an exception.
void copyTree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        QString target = to + '/' + QDir(from).relativeFilePath(it.filePath());
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else if (!QFile::copy(it.filePath(), target))
            throw std::runtime_error("cannot copy test data");
    }
}

} // namespace

TestData::TestData() {
    copyTree(templateData(), dataPath());
    QFile ini(settingsPath());
    ini.open(QIODevice::WriteOnly);
    // The settings file is rewritten for each copy, so a test's changes do not carry over.
    ini.write("[Path]\nPathSS=\n\n[Update]\nUpdate=13\n");
}

QString testDataFile(const QString& name) {
    return QString(TARVELLA_TEST_DATA_DIR) + '/' + name;
}
