#pragma once

#include "core/schema.h"

#include <QDate>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

// An older installation made by the test itself with pxlib: <root>/Data with its
// main, work, tarify and Out folders of Paradox tables (Windows-1251), and beside
// it the old program's settings file with the schema level. The tables of the
// upgrade chain have the layout of the level; the organisation, a few clients,
// two lists with items, a staging row and the users (clear passwords, as the old
// program kept them) are filled.
class LegacyInstallation {
public:
    // extraClients: further generated clients, for runs that must last a while.
    explicit LegacyInstallation(int level, int extraClients = 0);

    QString folder() const { return m_dir.filePath("Old"); }
    QString tablePath(const QString& relative) const { return folder() + "/Data/" + relative; }
    // Writes a table file; relative as "main/KLIENT.DB".
    void writeTable(const QString& relative, const std::vector<schema::Field>& fields,
                    const QList<QVariantList>& rows) const;
    // Damages a table file: its header claims more records than the file holds.
    void damageTable(const QString& relative) const;
    // The layout a table of the chain had at the level (2: before the upgrade to 7).
    static std::vector<schema::Field> fieldsAt(schema::Alias alias, const QString& table, int level);

    // The organisation record as written.
    static const QList<QPair<QString, QVariant>>& organisation();

private:
    QTemporaryDir m_dir;
};

// The hash of every file under a folder, by relative path: equal before and after
// means nothing there was changed.
QMap<QString, QByteArray> folderDigest(const QString& folder);
