/*
 * Brings stored tables from an older layout level up to the current one by running a fixed chain
 * of steps for levels 7 to 13. Each step is a list of operations: recreate a table empty, rebuild
 * it with its rows, or add one column. Each operation first compares the stored columns with the
 * layout the table should have at that step's level (layoutAt), and does nothing when the table is
 * already there. run picks the steps from the level the stores record or the settings file gives.
 * It copies the stores once before the first step that has work, then runs each step in its own
 * transaction and records the level reached.
 */
#include "core/schema_upgrade.h"

#include "core/core_messages.h"
#include "core/errors.h"
#include "core/storage.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <sqlite3.h>
#include <sys/stat.h>

using schema::Alias;

namespace schema_upgrade {
namespace {

// The fields that later steps added to the tables of the chain, with the step that
// added each, in the order the steps add them. A field not named here is in the
// table from the upgrade to level 7 on.
struct AddedField {
    Alias alias;
    const char* table;
    const char* field;
    int level;
};
// Both buildSteps and layoutAt read this table: buildSteps turns each row into an AddField
// operation of its step, and layoutAt removes each row's field from a layout older than the row's
// level.
const AddedField kAddedFields[] = {
    {Alias::Dept, "Spo", "Comments", 8},    {Alias::Spo, "FIRM_N", "NdsTar", 9},
    {Alias::Dept, "List", "S_op", 9},       {Alias::Spo, "KLIENT", "ID_kl", 10},
    {Alias::Dept, "Temp", "ID_kl", 10},     {Alias::Dept, "List", "Dog", 11},
    {Alias::Dept, "List", "Npnoc", 11},     {Alias::Dept, "List", "TEL_OTPR", 12},
    {Alias::Dept, "Spo", "TEL_OTPR", 12},   {Alias::Dept, "Spo", "TEL_POL", 12},
    {Alias::Dept, "Spo", "EL_ADR", 12},     {Alias::Dept, "Temp", "TEL_OTPR", 12},
    {Alias::Dept, "Temp", "TEL_POL", 12},   {Alias::Dept, "Temp", "EL_ADR", 12},
    {Alias::Out, "Spo", "TEL_OTPR", 12},    {Alias::Out, "Spo", "TEL_POL", 12},
    {Alias::Out, "Spo", "EL_ADR", 12},      {Alias::Spo, "FIRM_N", "OCC_TEL", 12},
    {Alias::Spo, "FIRM_N", "TEL_OTPR", 12}, {Alias::Spo, "FIRM_N", "TEL_POL", 12},
    {Alias::Spo, "FIRM_N", "EL_ADR", 12},   {Alias::Spo, "KLIENT", "TEL_POL", 12},
    {Alias::Spo, "KLIENT", "EL_ADR", 12},
};

// Recreate loses the stored rows. Rebuild keeps every field the old and new layouts share by name.
// AddField is an ALTER TABLE that leaves the rows in place.
enum class OpKind {
    Recreate, // the table anew and empty
    Rebuild,  // the table anew with its rows
    AddField, // one field added to the table
};

struct Op {
    OpKind kind;
    Alias alias;
    QString table;
    QString field; // AddField
};

struct Step {
    int level;
    bool stopsChain; // else a failing statement is skipped
    std::vector<Op> ops;

    // Steps up to 8 run from any lower level, so a store at level 2 takes step 7 and then step 8.
    // Later steps run only from the level just below them: at level 8 only step 9 qualifies, and
    // at level 10 steps 7 to 10 are skipped and 11 runs. A level above 12 runs nothing.
    bool runsAt(int current) const { return level <= 8 ? current < level : current == level - 1; }
};

// Each step's AddField operations come after its Recreate and Rebuild operations, in the order of
// kAddedFields.
std::vector<Step> buildSteps() {
    std::vector<Step> steps{
        {7,
         true,
         {{OpKind::Recreate, Alias::Dept, "Temp", {}},
          {OpKind::Rebuild, Alias::Spo, "FIRM_N", {}},
          {OpKind::Rebuild, Alias::Spo, "KLIENT", {}},
          {OpKind::Rebuild, Alias::Tarify, "Vpo", {}},
          {OpKind::Rebuild, Alias::Dept, "Spo", {}},
          {OpKind::Rebuild, Alias::Dept, "List", {}}}},
        {8, true, {}},
        {9, false, {}},
        // An auto-increment key cannot be added to a stored table: the clients are rebuilt.
        {10, false, {{OpKind::Rebuild, Alias::Spo, "KLIENT", {}}}},
        {11, false, {}},
        {12, false, {}},
        // Wider bank fields of the organisation cannot be altered in place.
        {13, true, {{OpKind::Rebuild, Alias::Spo, "FIRM_N", {}}}},
    };
    for (Step& step : steps)
        for (const AddedField& added : kAddedFields) {
            // A table the step makes anew gets the field with its new layout; every
            // other table gets each of the step's fields added.
            const bool rebuilt = std::any_of(step.ops.begin(), step.ops.end(), [&](const Op& op) {
                return op.kind != OpKind::AddField && op.alias == added.alias && op.table == added.table;
            });
            // Step 10, for example, adds ID_kl to Dept.Temp by ALTER. KLIENT's ID_kl is left out
            // here because step 10's Rebuild already brings it with the level 10 layout.
            if (added.level == step.level && !rebuilt)
                step.ops.push_back({OpKind::AddField, added.alias, added.table, added.field});
        }
    return steps;
}

const std::vector<Step>& steps() {
    // Built once on first use and shared by every later run.
    static const std::vector<Step> all = buildSteps();
    return all;
}

QString schemaOf(Alias alias) {
    return schema::quoted(schema::schemaName(alias));
}

// The stored fields of a table, with their declared types; empty when it does not exist.
struct StoredField {
    QString name, type;
};
std::vector<StoredField> storedFields(Storage& storage, Alias alias, const QString& table) {
    std::vector<StoredField> fields;
    QSqlQuery q =
        storage.exec(QString("PRAGMA %1.table_info(%2)").arg(schemaOf(alias), schema::quoted(table)));
    while (q.next())
        fields.push_back({q.value(1).toString(), q.value(2).toString().toUpper()});
    return fields;
}

const StoredField* find(const std::vector<StoredField>& fields, const QString& name) {
    for (const StoredField& f : fields)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// "VARCHAR(40)" gives 40. A type with no CHAR(n), such as "INTEGER", gives 0, which olderThan
// treats as no width to compare.
int declaredWidth(const QString& type) {
    static const QRegularExpression widthRe(R"(CHAR\s*\((\d+)\))");
    const QRegularExpressionMatch m = widthRe.match(type);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// True when the stored table is still older than the layout: a field is missing or
// a text field is narrower. A newer table (more fields, wider texts) is left alone.
bool olderThan(const std::vector<StoredField>& stored, const schema::Table& layout) {
    // Field names are matched without case, so a stored "Unn" satisfies a layout field "UNN". A
    // width is compared only for Alpha fields whose stored type declares one.
    for (const schema::Field& f : layout.fields) {
        const StoredField* s = find(stored, f.name);
        if (!s)
            return true;
        const int width = declaredWidth(s->type);
        if (f.type == schema::FieldType::Alpha && width > 0 && width < f.width)
            return true;
    }
    return false;
}

QString tableLabel(Alias alias, const QString& table) {
    return table + " (" + schema::schemaName(alias) + ")";
}

// What an operation would change; throws when its table is missing.
bool pending(Storage& storage, const Op& op, int level) {
    // A missing table throws rather than counting as up to date. A stopping step turns that into
    // its failure message, and stepHasWork counts it as work.
    const std::vector<StoredField> stored = storedFields(storage, op.alias, op.table);
    if (stored.empty())
        throw UserError(core_messages::kTableMissing);
    // An AddField is due only while the column is absent, so running the step again does not try
    // to add it a second time.
    if (op.kind == OpKind::AddField)
        return find(stored, op.field) == nullptr;
    return olderThan(stored, layoutAt(schema::table(op.alias, op.table), level));
}

// The constraint names follow the form "table.field:width" and "table.field:charset", which
// Storage::describeError parses to name the field in a refusal. Non-text fields get the bare type.
QString columnDefinition(const schema::Table& table, const schema::Field& f) {
    QString definition = schema::quoted(f.name) + ' ' + schema::sqlType(f);
    if (f.type != schema::FieldType::Alpha)
        return definition;
    // The same named checks as a table created whole carries.
    QString charsetPattern = schema::nonWin1251Pattern();
    // The pattern is placed inside a single-quoted SQL literal, so each quote in it is doubled.
    charsetPattern.replace(QChar(u'\''), QStringLiteral("''"));
    return definition +
           QString(" CONSTRAINT %1 CHECK (length(%2) <= %3)")
               .arg(schema::quoted(table.name + '.' + f.name + ":width"), schema::quoted(f.name))
               .arg(f.width) +
           QString(" CONSTRAINT %1 CHECK (%2 NOT GLOB '%3')")
               .arg(schema::quoted(table.name + '.' + f.name + ":charset"), schema::quoted(f.name),
                    charsetPattern);
}

// Checking pending first makes each operation a no-op on a table already at the step's layout.
// This lets the chain run over current tables without touching them.
void apply(Storage& storage, const Op& op, int level) {
    if (!pending(storage, op, level))
        return;
    const schema::Table layout = layoutAt(schema::table(op.alias, op.table), level);
    switch (op.kind) {
    case OpKind::Recreate:
        // The stored rows are dropped with the table. The table is then created with all of its
        // indexes at the step's layout.
        storage.exec("DROP TABLE " + schemaOf(op.alias) + '.' + schema::quoted(op.table));
        for (const QString& statement : schema::createStatements(layout))
            storage.exec(statement);
        break;
    case OpKind::Rebuild:
        rebuild(storage, layout);
        break;
    case OpKind::AddField:
        // The field is present in the layout because an AddField is only built for a field whose
        // level equals the step's level, and layoutAt keeps fields up to that level.
        storage.exec("ALTER TABLE " + schemaOf(op.alias) + '.' + schema::quoted(op.table) + " ADD COLUMN " +
                     columnDefinition(layout, *layout.field(op.field)));
        break;
    }
}

// Only connected databases are stamped. One left unconnected keeps its older user_version, and
// storedLevel later ignores it.
void setStoredLevel(Storage& storage, int level) {
    for (Alias alias : schema::allAliases())
        if (storage.isConnected(alias))
            storage.exec(QString("PRAGMA %1.user_version = %2").arg(schemaOf(alias)).arg(level));
}

// Any exception other than UserError leaves this function with the outer transaction rolled back
// by its destructor.
void runStep(Storage& storage, const Step& step) {
    Storage::Transaction transaction(storage);
    for (const Op& op : step.ops) {
        // Each operation runs inside its own savepoint. A skipped failure rolls back just that
        // operation while the earlier ones in the step stay.
        Storage::Transaction statement(storage);
        try {
            apply(storage, op, step.level);
            statement.commit();
        } catch (const UserError& e) {
            if (step.stopsChain)
                throw UserError(
                    core_messages::upgradeFailed(step.level, tableLabel(op.alias, op.table), e.message()));
            // A statement that fails is skipped; the step goes on with the next one.
        }
    }
    // The level is written inside the step's transaction, so the changes and the new user_version
    // commit or roll back together.
    setStoredLevel(storage, step.level);
    transaction.commit();
}

// Runs the same pending checks as apply without changing anything. run uses it to decide whether a
// backup is needed before a step.
bool stepHasWork(Storage& storage, const Step& step) {
    for (const Op& op : step.ops) {
        try {
            if (pending(storage, op, step.level))
                return true;
        } catch (const UserError&) {
            return true; // a missing table: the step itself reports it
        }
    }
    return false;
}

// Writes each connected database, through SQLite's online backup, into the same folder/file layout
// under the backup folder. This happens while the step's transaction has not yet begun.
void backUp(Storage& storage, const QString& folder) {
    sqlite3* source = storage.handle();
    for (Alias alias : schema::allAliases()) {
        if (!storage.isConnected(alias))
            continue;
        const QString dir = QDir(folder).filePath(schema::folderName(alias));
        const QString path = QDir(dir).filePath(schema::fileName(alias));
        if (!QDir().mkpath(dir))
            throw UserError(core_messages::backupFolderNotCreated(QDir::toNativeSeparators(dir)));
        sqlite3* target = nullptr;
        int status = sqlite3_open_v2(QFile::encodeName(path).constData(), &target,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (status == SQLITE_OK) {
            const QByteArray name = schema::schemaName(alias).toUtf8();
            // The source is picked by its schema name on the store's connection, so "main" is
            // copied for User and the attachment name for the others.
            sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, name.constData());
            // A page count of -1 copies every page in one call, and on success the call returns
            // SQLITE_DONE.
            status = backup ? sqlite3_backup_step(backup, -1) : sqlite3_errcode(target);
            if (backup)
                sqlite3_backup_finish(backup);
        }
        sqlite3_close(target);
        // A failed open leaves the status as its own error code, so it also fails this test. The
        // target handle is closed first either way.
        if (status != SQLITE_DONE)
            throw UserError(core_messages::backupFailed(QDir::toNativeSeparators(path),
                                                        QString::fromUtf8(sqlite3_errstr(status))));
        ::chmod(QFile::encodeName(path).constData(), kPersonalFileMode);
    }
}

} // namespace

// A layout at level 9 for Spo.FIRM_N keeps NdsTar (level 9) but drops OCC_TEL, TEL_OTPR, TEL_POL
// and EL_ADR (level 12). It also gets the pre-13 widths and names below. Field and table names are
// matched here with case.
schema::Table layoutAt(const schema::Table& current, int level) {
    schema::Table t = current;
    if (level >= schema::kSchemaLevel)
        return t;
    std::erase_if(t.fields, [&](const schema::Field& f) {
        for (const AddedField& added : kAddedFields)
            if (added.alias == current.alias && current.name == added.table && f.name == added.field)
                return added.level > level;
        return false;
    });
    // Step 13 rebuilds FIRM_N, so every level below 13 sees these older widths and names.
    if (current.alias == Alias::Spo && current.name == "FIRM_N") {
        // Before the upgrade to level 13: the narrow bank fields and the old names.
        for (schema::Field& f : t.fields) {
            if (f.name == "A_count")
                f.width = 13;
            else if (f.name == "Kod")
                f.width = 9;
            else if (f.name == "UNN")
                f.name = "Unn";
            else if (f.name == "Firm_N")
                f.name = "Firm_n";
        }
        // The key that names UNN in the current layout names the old field "Unn" at the older
        // levels, so the index statement matches the field.
        for (schema::Index& index : t.indexes)
            index.fields.replaceInStrings(QRegularExpression("^UNN$"), "Unn");
    }
    return t;
}

// A table that does not exist yields no stored fields and so is not reported as older.
bool olderThan(Storage& storage, const schema::Table& layout) {
    const std::vector<StoredField> stored = storedFields(storage, layout.alias, layout.name);
    return !stored.empty() && olderThan(stored, layout);
}

// With User at 13 and Spo at 12 the result is 12. A single connected database reporting 0 (never
// stamped) makes the whole result 0, and run then falls back to the settings file.
int storedLevel(Storage& storage) {
    int lowest = 0;
    for (Alias alias : schema::allAliases()) {
        if (!storage.isConnected(alias))
            continue;
        const int level = storage.scalar(QString("PRAGMA %1.user_version").arg(schemaOf(alias))).toInt();
        if (level <= 0)
            return 0;
        lowest = lowest == 0 ? level : std::min(lowest, level);
    }
    return lowest;
}

// The fields are copied into a scratch table in the same database, the old table is dropped, and
// the scratch table is renamed. Nothing here opens a transaction, so a failure part way through is
// undone only by the caller's transaction.
void rebuild(Storage& storage, const schema::Table& layout) {
    const QString scratchName = "tv_upgrade";
    const QString scratch = schemaOf(layout.alias) + '.' + schema::quoted(scratchName);
    const QString old = layout.qualifiedName();
    const std::vector<StoredField> stored = storedFields(storage, layout.alias, layout.name);
    QStringList into, from;
    // Stored fields are found without case, so a stored "Unn" fills the layout's "UNN". A layout
    // field the store lacks, such as KLIENT's ID_kl at step 10, is left to its default or to the
    // auto-increment.
    for (const schema::Field& f : layout.fields)
        if (const StoredField* s = find(stored, f.name)) {
            into << schema::quoted(f.name);
            from << schema::quoted(s->name);
        }
    // The new table carries its own name in its checks, so that a refusal names it.
    QStringList statements = schema::createStatements(layout);
    QString create = statements.takeFirst();
    // The first statement begins with "CREATE TABLE " and the layout's qualified name. Only that
    // prefix is swapped for the scratch name, and the rest, including the named checks, is kept.
    create.replace(0, QString("CREATE TABLE " + old).size(), "CREATE TABLE " + scratch);

    storage.exec("DROP TABLE IF EXISTS " + scratch);
    storage.exec(create);
    // When no stored field matches the layout, the table comes out empty.
    if (!into.isEmpty())
        storage.exec(QString("INSERT INTO %1 (%2) SELECT %3 FROM %4 ORDER BY rowid")
                         .arg(scratch, into.join(", "), from.join(", "), old));
    // The old table is dropped before the rename, which frees its name. Its indexes go with it, so
    // the layout's indexes are created only after the rename, against the final name.
    storage.exec("DROP TABLE " + old);
    storage.exec("ALTER TABLE " + scratch + " RENAME TO " + schema::quoted(layout.name));
    for (const QString& statement : statements)
        storage.exec(statement);
}

// A strict field check compares names, declared types and key flags position by position. Any
// difference there forces a full rebuild; otherwise only indexes are replaced.
void conform(Storage& storage, const schema::Table& layout) {
    if (!storage.checkFields(layout, true).isEmpty()) {
        rebuild(storage, layout);
        return;
    }
    const QStringList statements = schema::createStatements(layout).mid(1);
    // differingIndexes returns positions in layout.indexes. These match the index statements here
    // because createStatements lists the indexes in that order after the table.
    for (size_t k : storage.differingIndexes(layout)) {
        storage.exec(
            QString("DROP INDEX IF EXISTS %1.%2")
                .arg(schemaOf(layout.alias), schema::quoted(schema::indexName(layout, layout.indexes[k]))));
        storage.exec(statements[qsizetype(k)]);
    }
}

int run(Storage& storage, const Options& options) {
    const int stored = storedLevel(storage);
    // A store level, once set, overrides the settings file. A settings level of 0 (no "Update"
    // value) runs the whole chain, in which every operation still checks the tables first.
    int level = stored > 0 ? stored : options.recordedLevel;
    // An empty backup folder counts as already backed up, so no copy is made.
    bool backedUp = options.backupFolder.isEmpty();
    bool ranStep = false;
    for (const Step& step : steps()) {
        if (!step.runsAt(level))
            continue;
        // The copy is made at most once, before the first step that would change something. A run
        // over current tables therefore writes no backup.
        if (!backedUp && stepHasWork(storage, step)) {
            backUp(storage, options.backupFolder);
            backedUp = true;
        }
        runStep(storage, step);
        level = step.level;
        ranStep = true;
        if (options.recordLevel)
            options.recordLevel(level);
    }
    // When no step ran but the level came from the settings file (the stores recording 0), the
    // stores are stamped with it. For example, a settings level of 13 with unstamped stores gives
    // user_version 13.
    if (!ranStep && stored != level) {
        Storage::Transaction transaction(storage);
        setStoredLevel(storage, level);
        transaction.commit();
    }
    // Without a step, the settings file is updated only when it lags behind the stores, never
    // lowered.
    if (!ranStep && options.recordedLevel < level && options.recordLevel)
        options.recordLevel(level);
    return level;
}

} // namespace schema_upgrade
