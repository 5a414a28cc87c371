#pragma once

#include "core/storage.h"
#include "support/test_data.h"

#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <gtest/gtest.h>

// A fresh store with helpers to put lists and items into it.
struct DocumentTest : ::testing::Test {
    TestData data;
    Storage storage;

    void SetUp() override { storage.openAll(data.dataPath()); }

    // Inserts a row into a table given as "Alias.Table"; returns its row identity.
    qint64 insert(const QString& table, const QVariantMap& fields);
};

// A domestic item of a list with every address and pricing field filled.
QVariantMap domesticItem(int list);
// fields with more values put over them.
QVariantMap withFields(QVariantMap fields, const QVariantMap& more);

// The bytes of a file, or an empty array when there is none.
QByteArray readFile(const QString& path);

// Compares bytes with the golden file tests/data/<name>, naming the first line that
// differs. With TARVELLA_UPDATE_GOLDEN set in the environment the golden file is
// written from the bytes first: for reviewing a deliberate change of a format.
::testing::AssertionResult matchesGolden(const QByteArray& actual, const QString& name);
