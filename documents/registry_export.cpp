#include "documents/registry_export.h"

#include "core/codec.h"
#include "core/codes.h"
#include "core/common.h"
#include "core/core_messages.h"
#include "core/errors.h"
#include "core/schema.h"
#include "core/storage.h"
#include "documents/document_messages.h"
#include "documents/field_text.h"
#include "documents/file_set.h"
#include "documents/file_writing.h"
#include "documents/zip_archive.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>
#include <zip.h>

namespace registry {
namespace {

constexpr QChar kSeparator = u';';

// Rows handed at once to the thread that writes the lines.
constexpr size_t kBatchRows = 1024;

const QString kLineEnd = QStringLiteral("\r\n");

// One field of an item line: a field of the item's row, or nothing for the fields
// the tracking system keeps empty. Amounts get a decimal point instead of the comma.
struct Column {
    const char* field; // nullptr: always empty
    bool point = false;
};

// The 34 fields of an item line; the last, the sender's e-mail address, is added
// from the organisation.
constexpr Column kItemColumns[] = {
    {"Nom"},      {"F_to"},       {"I_to"},        {"O_to"},   {"Iso"},      {"To_str"}, {"Ind"},
    {"Ind_name"}, {"Obl_to"},     {"Raion_to"},    {"Gor_to"}, {"Ul_to"},    {"K_to"},   {"Dom_to"},
    {"Kv_to"},    {"N_tpo"},      {"Tip"},         {"Uved"},   {"Mkat"},     {"Otpr"},   {"Vruch"},
    {"Mas"},      {"Cena", true}, {"Summa", true}, {"Strana"}, {"Np", true}, {"Pravit"}, {nullptr},
    {"Sjarlik"},  {nullptr},      {"Comments"},    {nullptr},  {"TEL_POL"}};

QString pointed(const QString& number) {
    return ReplaceChar(number, u'.', u',');
}

// The label of a field in messages: its caption and name, or its name alone.
QString fieldLabel(const schema::Field& field) {
    if (field.caption.isEmpty() || field.caption == field.name)
        return QStringLiteral("«%1»").arg(field.name);
    return QStringLiteral("«%1» (%2)").arg(field.caption, field.name);
}

// What in a text would break the line it is written into, or nothing.
QString lineBreaker(QStringView text) {
    if (text.contains(kSeparator))
        return document_messages::kSeparatorSign;
    if (text.contains(u'\n') || text.contains(u'\r'))
        return document_messages::kLineBreak;
    return {};
}

// Refuses a text that would break the line it is written into; owner names the
// record, and is asked only then.
template <typename Owner>
void requireSingleField(QStringView text, const schema::Field& field, const Owner& owner) {
    const QString what = lineBreaker(text);
    if (what.isEmpty())
        return;
    throw UserError(document_messages::fieldBreaksRegistry(fieldLabel(field), owner(), what));
}

struct Organisation {
    bool recorded = false;
    QString unn, telephone, email;
};

Organisation readOrganisation(Storage& storage) {
    Organisation firm;
    QSqlQuery q = storage.exec("SELECT UNN, TEL_OTPR, EL_ADR FROM Spo.FIRM_N ORDER BY rowid LIMIT 1");
    if (q.next()) {
        firm.recorded = true;
        firm.unn = q.value(0).toString();
        firm.telephone = q.value(1).toString().trimmed();
        firm.email = q.value(2).toString().trimmed();
        const schema::Table& table = schema::table(schema::Alias::Spo, u"FIRM_N");
        const auto owner = [] { return document_messages::kOrganisation; };
        requireSingleField(firm.unn, *table.field(u"UNN"), owner);
        requireSingleField(firm.telephone, *table.field(u"TEL_OTPR"), owner);
        requireSingleField(firm.email, *table.field(u"EL_ADR"), owner);
    }
    return firm;
}

QString headerLine(Storage& storage, qint64 listRowId, const Organisation& firm, int itemCount) {
    QSqlQuery q = storage.exec(
        "SELECT Date, Amount, Pr, N_po, Oplata, Dog, Npnoc FROM Dept.List WHERE rowid = ?", {listRowId});
    q.next();
    const QVariant kind = q.value(2);
    const int direction = q.value(3).toInt();
    QSqlQuery kindCodes =
        storage.exec("SELECT I_pb, I_pz FROM Tarify.T_po WHERE I_po = ? ORDER BY rowid LIMIT 1", {kind});
    if (!kindCodes.next())
        throw UserError(document_messages::unknownKind(fieldText(kind, schema::FieldType::Long)));
    const QVariant kindCode = kindCodes.value(direction == codes::kDomestic ? 0 : 1);
    // The list's switches count as 0 when they are empty.
    auto flag = [&](int column) {
        return QString::number(SafeStrToInt(fieldText(q.value(column), schema::FieldType::Long)));
    };
    const QStringList fields = {firm.unn,
                                fieldText(q.value(0), schema::FieldType::Date),
                                pointed(fieldText(q.value(1), schema::FieldType::Number)),
                                QString::number(itemCount),
                                fieldText(kindCode, schema::FieldType::Short),
                                fieldText(q.value(3), schema::FieldType::Long),
                                flag(4),
                                flag(5),
                                flag(6),
                                firm.telephone};
    return fields.join(kSeparator);
}

// The item lines of rows read elsewhere. They are formatted on a thread of their own
// while the next rows are read, so that a long list takes hardly longer to export
// than to read.
class ItemLines {
public:
    // fields: the values of a row in their order; out: the lines before the items.
    ItemLines(std::vector<const schema::Field*> fields, QString email, QByteArray out)
        : m_fields(std::move(fields)), m_email(std::move(email)), m_out(std::move(out)),
          m_thread([this] { run(); }) {}
    ~ItemLines() { close(); }
    ItemLines(const ItemLines&) = delete;
    ItemLines& operator=(const ItemLines&) = delete;

    // Hands over rows, the values of each in the order of the fields. False once a
    // row has been refused, when reading on is of no use.
    bool add(std::vector<QVariant> rows) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_batches.size() < kQueuedBatches; });
        m_batches.push_back(std::move(rows));
        m_changed.notify_all();
        return !m_failed;
    }

    // The text with every line; throws the refusal of a row, if one was refused.
    QByteArray finish() {
        close();
        if (m_error)
            std::rethrow_exception(m_error);
        return std::move(m_out);
    }

private:
    static constexpr size_t kQueuedBatches = 4;

    void close() {
        {
            std::lock_guard lock(m_mutex);
            m_closed = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    void run() {
        QString line;
        line.reserve(512);
        for (;;) {
            std::vector<QVariant> rows;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [this] { return !m_batches.empty() || m_closed; });
                if (m_batches.empty())
                    return;
                rows = std::move(m_batches.front());
                m_batches.pop_front();
            }
            m_changed.notify_all();
            if (m_failed)
                continue;
            try {
                for (size_t row = 0; row < rows.size(); row += m_fields.size())
                    append(&rows[row], line);
            } catch (...) {
                m_error = std::current_exception();
                m_failed = true;
            }
        }
    }

    void append(const QVariant* values, QString& line) {
        const auto item = [values] { return document_messages::ofItem(values[0].toString()); };
        line.resize(0); // keeps the room for the next line
        int value = 0;
        for (const Column& column : kItemColumns) {
            if (column.field) {
                const schema::Field& field = *m_fields[value];
                const qsizetype start = line.size();
                appendFieldText(line, values[value++], field.type);
                const QStringView text = QStringView(line).mid(start);
                if (field.type == schema::FieldType::Alpha)
                    requireSingleField(text, field, item);
                if (column.point && text.contains(u','))
                    line.replace(start, text.size(), pointed(text.toString()));
            }
            line += kSeparator;
        }
        line += m_email;
        line += kLineEnd;
        m_out += codec::toWin1251(line);
    }

    const std::vector<const schema::Field*> m_fields;
    const QString m_email;
    QByteArray m_out;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::vector<QVariant>> m_batches;
    bool m_closed = false;
    std::atomic<bool> m_failed = false;
    std::exception_ptr m_error;
    std::thread m_thread; // last: it starts on the members above
};

} // namespace

QString exportFolder(const QString& dataPath) {
    return QDir(dataPath).filePath(schema::folderName(schema::Alias::Out));
}

namespace {

// The registry, or nothing when progress stopped it.
std::optional<QByteArray> composeRegistry(Storage& storage, qint64 listRowId, const Progress& progress) {
    QSqlQuery list = storage.exec("SELECT List FROM Dept.List WHERE rowid = ?", {listRowId});
    if (!list.next())
        throw UserError(document_messages::kListGone);
    const QVariant listNumber = list.value(0);
    const Organisation firm = readOrganisation(storage);
    const int itemCount =
        storage.scalar("SELECT COUNT(*) FROM Dept.Spo WHERE List = ?", {listNumber}).toInt();

    QByteArray header;
    if (firm.recorded)
        header = codec::toWin1251(headerLine(storage, listRowId, firm, itemCount) + kLineEnd);

    const schema::Table& items = schema::table(schema::Alias::Dept, u"Spo");
    QStringList selected;
    std::vector<const schema::Field*> fields;
    for (const Column& column : kItemColumns)
        if (column.field) {
            fields.push_back(items.field(QString(column.field)));
            selected << fields.back()->name;
        }
    QSqlQuery q = storage.exec(
        "SELECT " + selected.join(", ") + " FROM Dept.Spo WHERE List = ? ORDER BY I_nom", {listNumber});
    const size_t batchValues = kBatchRows * fields.size();
    ItemLines lines(fields, firm.email, header);
    std::vector<QVariant> rows;
    qint64 done = 0;
    while (q.next()) {
        if (rows.empty())
            rows.reserve(batchValues);
        for (int value = 0; value < int(fields.size()); ++value)
            rows.push_back(q.value(value));
        ++done;
        if (rows.size() < batchValues)
            continue;
        if (!lines.add(std::exchange(rows, {})))
            break;
        if (progress && !progress(done, itemCount))
            return std::nullopt;
    }
    lines.add(std::move(rows));
    return lines.finish();
}

} // namespace

QByteArray composeRegistry(Storage& storage, qint64 listRowId) {
    return *composeRegistry(storage, listRowId, {});
}

QString journalPath(const QString& dataPath) {
    return QDir(exportFolder(dataPath)).filePath(".Reestr.journal");
}

bool exportRegistry(Storage& storage, qint64 listRowId, const QString& dataPath, const QString& archivePath,
                    const Progress& progress) {
    requireTargetOutside(archivePath, dataPath);
    const std::optional<QByteArray> composed = composeRegistry(storage, listRowId, progress);
    if (!composed)
        return false;
    const QByteArray& registry = *composed;
    const QDir folder(exportFolder(dataPath));
    if (!QDir().mkpath(folder.path()))
        throw UserError(core_messages::folderNotCreated(QDir::toNativeSeparators(folder.path())));
    const QString registryPath = folder.filePath(kFileName);
    requireRegularOrNew(registryPath);

    // Every registry file of the folder goes into the archive, the new one from memory.
    // They are read without following links: a link could bring any file into the
    // archive that goes to the post.
    QHash<QString, QByteArray> contents{{kFileName, registry}};
    QStringList names{kFileName};
    for (const QString& name : folder.entryList({"*.csv"}, QDir::Files | QDir::System, QDir::Name))
        if (name.compare(kFileName, Qt::CaseInsensitive) != 0) {
            contents.insert(name, readFileSafely(folder.filePath(name)));
            names << name;
        }
    names.sort(Qt::CaseInsensitive);

    const QByteArray archive = zipArchive(archivePath, names, contents);
    // The archive and the registry change together: the post never gets an archive
    // whose registry the folder no longer holds, nor the other way round.
    file_set::replaceTogether(journalPath(dataPath), {{archivePath, archive}, {registryPath, registry}});
    return true;
}

void finishPending(const QString& dataPath) {
    file_set::finishReplacement(journalPath(dataPath));
}

} // namespace registry
