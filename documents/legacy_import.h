#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Moving an installation of the older program in: its data folder of Paradox
// tables (Data\main, Data\work, Data\tarify, Data\Out) and, beside it, its
// settings file with the schema level the tables were at.
namespace legacy_import {

// One table of the old installation and what became of it.
struct TableReport {
    QString file;  // "main/KLIENT.DB"; empty when the old installation had none
    QString table; // "KLIENT (Spo)"
    qint64 read = 0;
    qint64 stored = 0;
    QStringList notes; // what was skipped or created, and why
};

struct Report {
    QString folder;
    int level = 0; // the schema level of the old installation
    QList<TableReport> tables;
    QStringList notes;

    QString text() const;
};

// stage: what is being done; percent: 0 to 100.
using Progress = std::function<void(const QString& stage, int percent)>;

// Fills the data folder targetDataPath with the tables of the old installation in
// legacyFolder, brought to the current layouts by the upgrade chain. Passwords are
// stored as hashes; a rights row that held the administrator's password keeps the
// administrator's rights (adminPasswordHash).
//
// The old installation is only read. The new store is built beside the target and
// takes its place only when every table is copied and upgraded, the row counts
// agree table by table and the store passes its integrity check; the tables it
// replaces are kept in a folder beside the target, which the report names, and the
// other files of the target (archives, registries, reports) stay. On any failure a
// UserError says why, with the report, and the target is as it was. No connection
// may be open on the target's stores.
Report importLegacy(const QString& legacyFolder, const QString& targetDataPath,
                    const QString& adminPasswordHash, const Progress& progress = {});

} // namespace legacy_import
