/*
 * Tests how data_location::choose ranks the sources of the data folder, and how prepare lays out a
 * per-user data folder from the installation's data on the first start only.
 */
#include "app/data_location.h"
#include "core/errors.h"
#include "core/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Folders {
    QTemporaryDir dir;
    // Members are initialised in declaration order, so dir exists before the paths built from it,
    // and the temporary folder goes away with the fixture.
    QString exe = dir.filePath("bin");
    QString appData = dir.filePath("home/.local/share/Tarvella");
    QString path(const char* name) const { return dir.filePath(name); }
};

} // namespace

TEST(DataLocation, TheCommandLineComesFirstThenTheEnvironmentThenBesideTheProgramThenTheUser) {
    Folders f;
    ASSERT_TRUE(QDir().mkpath(f.exe));
    // No Data beside the executable: an installed program keeps the data per user.
    DataLocation perUser = data_location::choose({}, {}, f.exe, f.appData);
    EXPECT_EQ(perUser.dataPath, f.appData + "/Data");
    EXPECT_EQ(perUser.settingsPath, f.appData + "/tarvella.ini");
    EXPECT_TRUE(perUser.perUser);

    // Creating Data beside the executable makes the same call choose the portable location.
    ASSERT_TRUE(QDir().mkpath(f.exe + "/Data"));
    DataLocation portable = data_location::choose({}, {}, f.exe, f.appData);
    EXPECT_EQ(portable.dataPath, f.exe + "/Data");
    EXPECT_EQ(portable.settingsPath, f.exe + "/tarvella.ini");
    EXPECT_FALSE(portable.perUser);

    EXPECT_EQ(data_location::choose({}, f.path("env/Data"), f.exe, f.appData).dataPath, f.path("env/Data"));
    // The given path loses its trailing slash, and the settings file sits beside the given data
    // folder, not inside it.
    DataLocation given = data_location::choose(f.path("given/D/"), f.path("env/Data"), f.exe, f.appData);
    EXPECT_EQ(given.dataPath, f.path("given/D"));
    EXPECT_EQ(given.settingsPath, f.path("given/tarvella.ini"));
    EXPECT_FALSE(given.perUser);
}

TEST(DataLocation, TheFirstStartLaysOutTheUsersDataFromTheInstallationDataOnce) {
    Folders f;
    const DataLocation location = data_location::choose({}, {}, f.exe, f.appData);
    // Without an installation folder prepare refuses, and the next check shows that it created
    // nothing first.
    EXPECT_THROW(data_location::prepare(location, QString()), UserError);
    EXPECT_FALSE(QFileInfo::exists(location.dataPath));

    data_location::prepare(location, TARVELLA_INSTALL_DIR);
    EXPECT_TRUE(QFileInfo(location.dataPath + "/main").isDir());
    EXPECT_TRUE(QFileInfo(location.dataPath + "/work").isDir());
    EXPECT_EQ(QSettings(location.settingsPath, QSettings::IniFormat).value("Update/Update").toString(), "13");

    // A second start finds the folder and leaves the user's work alone.
    QFile mark(location.dataPath + "/work/mark");
    ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
    mark.close();
    // The second prepare runs on an existing folder, so the mark file must survive it.
    data_location::prepare(location, TARVELLA_INSTALL_DIR);
    EXPECT_TRUE(QFileInfo::exists(location.dataPath + "/work/mark"));

    // A folder named by the user is never laid out behind their back.
    const DataLocation given = data_location::choose(f.path("given/Data"), {}, f.exe, f.appData);
    // Unlike the per-user folder, a folder the user named is left uncreated by prepare.
    data_location::prepare(given, TARVELLA_INSTALL_DIR);
    EXPECT_FALSE(QFileInfo::exists(given.dataPath));
}
