/*
 * Reads and writes tarvella.ini through Settings in temporary folders. A missing file is created
 * with defaults, and an existing one is only read and never rewritten. WriteUpdateLevel stores a
 * new level without ReadSettings being called first.
 */
#include "core/errors.h"
#include "core/settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Writes the given bytes unchanged as tarvella.ini in the folder and returns its path.
QString write(const QTemporaryDir& dir, const QByteArray& text) {
    QString path = dir.filePath("tarvella.ini");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

QByteArray read(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

TEST(Settings, AMissingFileIsCreatedAtLevelTwo) {
    QTemporaryDir dir;
    QString path = dir.filePath("tarvella.ini");
    Settings settings(path);
    settings.ReadSettings();
    EXPECT_EQ(settings.schemaLevel(), 2);
    EXPECT_EQ(settings.pathSS(), "");
    EXPECT_EQ(read(path), "[Path]\nPathSS=\n\n[Update]\nUpdate=2\n");
}

TEST(Settings, TheLevelIsReadFromTheFile) {
    struct Case {
        QByteArray text;
        int level;
    };
    const Case cases[] = {
        {"[Path]\nPathSS=C:\\\\SS\nPathSDO=D:\\\\SDO\n[Update]\nUpdate=13\n", 13},
        {"[Path]\nPathSS=\n[Update]\nUpdate=\n", 0},
        {"[Path]\nPathSS=\n", 0},
        {"[Update]\nUpdate=9\n", 9},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        QString path = write(dir, c.text);
        Settings settings(path);
        settings.ReadSettings();
        EXPECT_EQ(settings.schemaLevel(), c.level) << c.text.toStdString();
        EXPECT_EQ(read(path), c.text) << "reading must not rewrite the file";
    }
    QTemporaryDir dir;
    Settings settings(write(dir, "[Path]\nPathSS=C:\\\\SS\nPathSDO=D:\\\\SDO\n[Update]\nUpdate=13\n"));
    settings.ReadSettings();
    EXPECT_EQ(settings.pathSS(), "C:\\SS");
    EXPECT_EQ(settings.pathSDO(), "D:\\SDO");
}

TEST(Settings, ALevelThatIsNotANumberIsAnError) {
    QTemporaryDir dir;
    Settings settings(write(dir, "[Update]\nUpdate=abc\n"));
    try {
        settings.ReadSettings();
        FAIL() << "accepted a level that is not a number";
    } catch (const UserError& e) {
        // The error quotes the bad value in «».
        EXPECT_TRUE(e.message().contains("«abc»")) << e.message().toStdString();
    }
}

TEST(Settings, WriteUpdateLevelRecordsTheLevelAtOnce) {
    QTemporaryDir dir;
    QString path = write(dir, "[Path]\nPathSS=\n\n[Update]\nUpdate=12\n");
    Settings settings(path);
    // Only the Update value changes. The rest of the file, blank line included, stays byte for
    // byte.
    settings.WriteUpdateLevel("13");
    EXPECT_EQ(read(path), "[Path]\nPathSS=\n\n[Update]\nUpdate=13\n");
    Settings again(path);
    again.ReadSettings();
    EXPECT_EQ(again.schemaLevel(), 13);
}
