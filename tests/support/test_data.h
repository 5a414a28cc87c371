#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh copy of the installation data in a temporary folder, removed afterwards:
// <temp>/Data is the data folder, <temp>/tarvella.ini the settings file.
class TestData {
public:
    TestData();
    QString root() const { return m_dir.path(); }
    QString dataPath() const { return m_dir.filePath("Data"); }
    QString settingsPath() const { return m_dir.filePath("tarvella.ini"); }

private:
    QTemporaryDir m_dir;
};

// Path of a file under tests/data.
QString testDataFile(const QString& name);
