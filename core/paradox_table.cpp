/*
 * Reads and writes Paradox table files. Reading checks the header against the byte array, then
 * walks the chain of data blocks record by record. Each field is decoded with pxlib's value
 * functions into a Value, whose text points into one UTF-8 buffer per record; readRecords and
 * readTable turn these into QVariants. Writing has pxlib create the header on a stdio memory
 * stream, then redirects its stream functions to a growing byte vector that receives every record.
 * Every failure throws UserError with a message from core_messages.
 */
#include "core/paradox_table.h"

#include "core/codec.h"
#include "core/core_messages.h"
#include "core/errors.h"

#include <QDate>
#include <QFile>
#include <QStringDecoder>
#include <QTime>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

extern "C" {
#include <paradox.h>
}

namespace paradox {
namespace {

// Offsets in the header, as the file format lays it out.
constexpr int kRecordSize = 0x00, kHeaderSize = 0x02, kFileType = 0x04, kMaxTableSize = 0x05,
              kNumRecords = 0x06, kFileBlocks = 0x0C, kFirstBlock = 0x0E, kNumFields = 0x21,
              kFileVersion = 0x39, kEncryption = 0x25, kDataHeaderEncryption = 0x5C, kCodePage = 0x6A;
// The only nonzero encryption word accepted: it is allowed only with a data header (version 5 and
// up) whose own encryption word is zero.
constexpr quint32 kEncryptionInDataHeader = 0xFF00FF00;
constexpr int kCommonHeader = 0x58, kDataHeader = 0x78; // field descriptors follow one of these
constexpr int kBlockHeader = 6;                         // next block, previous block, used size
constexpr int kDaysBeforeEpoch = 1721425;               // day numbers count from 1 January of year 1
constexpr int kMsPerDay = 86400000;

// Little-endian 16 bits, unsigned: the bytes 34 12 give 0x1234.
int le16(const QByteArray& b, qsizetype at) {
    return int(quint8(b[at])) | int(quint8(b[at + 1])) << 8;
}
// Little-endian 32 bits, sign-extended through qint32: FF FF FF FF gives -1, which checkHeader
// then refuses as a record count.
qint64 le32(const QByteArray& b, qsizetype at) {
    return qint32(quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 |
                  quint32(quint8(b[at + 2])) << 16 | quint32(quint8(b[at + 3])) << 24);
}

[[noreturn]] void fail(const QString& what) {
    throw UserError(what);
}

// pxlib reports its errors through a handler; keep the last text instead of
// letting it print to the terminal.
void keepError(pxdoc_t*, int, const char* msg, void* data) {
    // data may be null, since newDoc is also called with nullptr.
    if (data && msg)
        *static_cast<QString*>(data) = QString::fromLocal8Bit(msg);
}

struct PxDeleter {
    void operator()(pxdoc_t* px) const { PX_delete(px); }
};
using PxDoc = std::unique_ptr<pxdoc_t, PxDeleter>;
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Each document gets the handler that keeps its last error text, and its warnings are switched
// off.
PxDoc newDoc(QString* lastError) {
    PxDoc px(PX_new());
    if (!px)
        fail(core_messages::kParadoxNoMemory);
    px->errorhandler = keepError;
    px->errorhandler_user_data = lastError;
    px->warnings = 0;
    return px;
}

// The fixed byte width of each non-text type. A result of 0 marks Alpha, whose width is given per
// field, or an unsupported type.
int expectedLength(int type) {
    switch (type) {
    case Short:
        return 2;
    case Long:
    case AutoInc:
    case Date:
    case Time:
        return 4;
    case Number:
    case Currency:
        return 8;
    case Logical:
        return 1;
    default:
        return 0;
    }
}

QString decodeText(QByteArrayView bytes, int codePage) {
    QString text;
    // Code page 0, as read from headers older than version 5, is treated as Windows-1251. A NUL in
    // the decoded name is refused.
    if (codePage == 0 || codePage == 1251) {
        text = codec::fromWin1251(bytes.toByteArray());
        if (text.contains(QChar(0)))
            fail(core_messages::kParadoxBadByte);
        return text;
    }
    // 866 is looked up as IBM866, any other page as windows-N. A name the decoder does not know
    // makes it invalid, which is reported as unsupported.
    QStringDecoder decoder(codePage == 866 ? "IBM866"
                                           : QString("windows-%1").arg(codePage).toLatin1().constData(),
                           QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        fail(core_messages::codePageUnsupported(codePage));
    text = decoder.decode(bytes);
    if (decoder.hasError())
        fail(core_messages::codePageUnreadable(codePage));
    return text;
}

// The header's own statements, checked against the bytes so that the record walk
// below never reads outside them.
struct Header {
    // All of these are taken from the header bytes; blockSize is derived from the
    // maximum-table-size byte.
    int recordSize, headerSize, blockSize, fileBlocks, firstBlock, numFields, codePage;
    qint64 numRecords;
    std::vector<FieldDescriptor> fields;
};

Header checkHeader(const QByteArray& b) {
    if (b.size() < kCommonHeader)
        fail(core_messages::kParadoxShort);
    Header h{};
    // Only the two data-table file types are read; index and other Paradox files are refused.
    const int fileType = quint8(b[kFileType]);
    if (fileType != pxfFileTypIndexDB && fileType != pxfFileTypNonIndexDB)
        fail(core_messages::kNotParadox);
    const int version = quint8(b[kFileVersion]);
    if (version < 3 || version > 12)
        fail(core_messages::paradoxVersion(version));
    const int maxTableSize = quint8(b[kMaxTableSize]);
    if (maxTableSize < 1 || maxTableSize > 32)
        fail(core_messages::kParadoxBlockSize);
    // The size byte counts kilobytes: 4 gives blocks of 4096 bytes.
    h.blockSize = maxTableSize * 0x400;
    h.recordSize = le16(b, kRecordSize);
    h.headerSize = le16(b, kHeaderSize);
    h.numRecords = le32(b, kNumRecords);
    h.fileBlocks = le16(b, kFileBlocks);
    h.firstBlock = le16(b, kFirstBlock);
    h.numFields = le16(b, kNumFields);
    // A record must fit in a block after the 6-byte block header.
    if (h.recordSize < 1 || h.recordSize > h.blockSize - kBlockHeader)
        fail(core_messages::kParadoxRecordSize);
    if (h.numFields < 1 || h.numFields > 255)
        fail(core_messages::kParadoxFieldCount);
    // From version 5 the field descriptors follow the longer data header. A version-12 file keeps
    // a 261-byte table name, the others 79.
    const int infoStart = version >= 5 ? kDataHeader : kCommonHeader;
    const int tableNameLength = version == 12 ? 261 : 79;
    // Each field takes 2 descriptor bytes plus 4 more, followed by 4 bytes, then the table name.
    // For 3 fields in version 7: 0x78 + 18 + 4 = 142, and the names start at 142 + 79 = 221.
    const qint64 tableNameAt = infoStart + qint64(h.numFields) * (2 + 4) + 4;
    const qint64 namesAt = tableNameAt + tableNameLength;
    if (h.headerSize < namesAt || h.headerSize > b.size())
        fail(core_messages::kParadoxHeaderSize);
    // Only the data header has a code page; older files get 0, read as 1251.
    h.codePage = infoStart == kDataHeader ? le16(b, kCodePage) : 0;
    const quint32 encryption = quint32(le32(b, kEncryption));
    if (encryption != 0 && (encryption != kEncryptionInDataHeader || infoStart != kDataHeader ||
                            le32(b, kDataHeaderEncryption) != 0))
        fail(core_messages::kParadoxEncrypted);
    // The table name must end with a NUL inside its own slot, before the field names start.
    if (b.indexOf('\0', tableNameAt) < 0 || b.indexOf('\0', tableNameAt) >= namesAt)
        fail(core_messages::kParadoxTableName);

    qint64 at = namesAt;
    int sum = 0;
    for (int i = 0; i < h.numFields; ++i) {
        // Each field name must be non-empty, NUL-terminated, at most 250 bytes long and end inside
        // the header.
        const qsizetype end = b.indexOf('\0', at);
        if (end < 0 || end >= h.headerSize || end == at || end - at > 250)
            fail(core_messages::kParadoxFieldNames);
        FieldDescriptor f;
        f.name = decodeText(QByteArrayView(b).sliced(at, end - at), h.codePage);
        // Descriptors are type/length byte pairs, one per field, in the same order as the names.
        f.type = quint8(b[infoStart + 2 * i]);
        f.length = quint8(b[infoStart + 2 * i + 1]);
        at = end + 1;
        const int expected = expectedLength(f.type);
        // Alpha needs a length of at least 1. Any other type must be one of the known fixed-width
        // types and have exactly that width.
        if (f.type == Alpha ? f.length < 1 : expected == 0)
            fail(core_messages::paradoxFieldType(f.name, f.type));
        if (f.type != Alpha && f.length != expected)
            fail(core_messages::paradoxFieldSize(f.name, f.length));
        sum += f.length;
        h.fields.push_back(f);
    }
    // The fields must fill the record exactly, since records are cut by these lengths.
    if (sum != h.recordSize)
        fail(core_messages::kParadoxSizeSum);
    // All declared blocks must be present: a header of 2048 bytes with 10 blocks of 4096 needs
    // 43008 bytes.
    if (h.headerSize + qint64(h.fileBlocks) * h.blockSize > b.size())
        fail(core_messages::kParadoxTruncated);
    // Records per block: with 4096-byte blocks and 100-byte records, (4096 - 6) / 100 = 40.
    const qint64 perBlock = (h.blockSize - kBlockHeader) / h.recordSize;
    if (h.numRecords < 0 || h.numRecords > h.fileBlocks * perBlock)
        fail(core_messages::kParadoxTooManyRecords);
    return h;
}

// The UTF-8 bytes of each Windows-1251 byte, for texts decoded without a QString.
// The one byte without a character reads as U+FFFD, as codec::fromWin1251 has it.
struct Utf8Of1251 {
    // Every entry has 3 bytes, of which size says how many are used, so the copy in
    // TextDecoder::append can always move 3.
    std::array<std::array<char, 3>, 256> bytes{};
    std::array<quint8, 256> size{};

    Utf8Of1251() {
        for (int b = 0; b < 256; ++b) {
            const char16_t u = codec::win1251Char(uchar(b)).unicode();
            // A byte that maps to U+0000, other than byte 0 itself, becomes U+FFFD.
            const char16_t c = u != 0 || b == 0 ? u : char16_t(0xFFFD);
            auto& out = bytes[size_t(b)];
            // Standard UTF-8 of a 16-bit code point: U+0410 gives D0 90, and anything from U+0800
            // up takes three bytes.
            if (c < 0x80) {
                out[0] = char(c);
                size[size_t(b)] = 1;
            } else if (c < 0x800) {
                out[0] = char(0xC0 | c >> 6);
                out[1] = char(0x80 | (c & 0x3F));
                size[size_t(b)] = 2;
            } else {
                out[0] = char(0xE0 | c >> 12);
                out[1] = char(0x80 | (c >> 6 & 0x3F));
                out[2] = char(0x80 | (c & 0x3F));
                size[size_t(b)] = 3;
            }
        }
    }
};

// Texts of a table in UTF-8, from its code page.
class TextDecoder {
public:
    // Windows-1251 and code page 0 take the table fast path. Other pages need a QStringDecoder
    // that knows the page, or construction fails.
    explicit TextDecoder(int codePage) : m_singleByte1251(codePage == 0 || codePage == 1251) {
        if (m_singleByte1251)
            return;
        m_codePage = codePage;
        m_decoder = QStringDecoder(
            codePage == 866 ? "IBM866" : QString("windows-%1").arg(codePage).toLatin1().constData(),
            QStringDecoder::Flag::Stateless);
        if (!m_decoder.isValid())
            fail(core_messages::codePageUnsupported(codePage));
    }

    // Appends the UTF-8 of bytes to out; earlier contents of out are kept.
    void append(QByteArrayView bytes, std::string& out) {
        if (m_singleByte1251) {
            static const Utf8Of1251 table;
            const size_t start = out.size();
            // Room for the worst case of 3 bytes per input byte. Each step copies 3 bytes but
            // advances only by the character's length, and the final resize cuts off the unused
            // tail.
            out.resize(start + 3 * size_t(bytes.size()));
            char* to = out.data() + start;
            for (char b : bytes) {
                const size_t k = uchar(b);
                std::memcpy(to, table.bytes[k].data(), 3);
                to += table.size[k];
            }
            out.resize(size_t(to - out.data()));
            return;
        }
        // Other pages go through a QString. A stateless decoder keeps no state between fields, and
        // any undecodable byte fails.
        const QString text = m_decoder.decode(bytes);
        if (m_decoder.hasError())
            fail(core_messages::codePageUnreadable(m_codePage));
        out += text.toStdString();
    }

private:
    bool m_singleByte1251;
    int m_codePage = 0;
    QStringDecoder m_decoder;
};

// Decodes one field into value; a text is appended to texts, and value.text is
// set by the caller once the record's texts are all in place.
void decodeValue(pxdoc_t* px, const FieldDescriptor& f, char* p, TextDecoder& decoder, std::string& texts,
                 Value& value) {
    using Kind = Value::Kind;
    // At least as long as any field, because a descriptor's length is a single byte.
    static constexpr char kZeros[255] = {};
    // The kind is set to Null before returning, so a reused Value never keeps the previous
    // record's kind.
    const bool empty = std::memcmp(p, kZeros, size_t(f.length)) == 0;
    value.kind = Kind::Null;
    // An all-zero field is empty. pxlib's own test of that reads past short fields.
    if (empty)
        return;
    switch (f.type) {
    case Alpha:
        value.kind = Kind::Text;
        // A text runs to its first NUL or to the field's length, whichever comes first.
        decoder.append(QByteArrayView(p, qstrnlen(p, uint(f.length))), texts);
        return;
    case Short: {
        short int v = 0;
        PX_get_data_short(px, p, f.length, &v);
        value.kind = Kind::Integer;
        value.integer = v;
        return;
    }
    case Long:
    case AutoInc: {
        long v = 0;
        PX_get_data_long(px, p, f.length, &v);
        value.kind = Kind::Integer;
        // Kept as 32 bits, the width of the field.
        value.integer = qint32(v);
        return;
    }
    case Number:
    case Currency: {
        double v = 0;
        PX_get_data_double(px, p, f.length, &v);
        // NaN and infinities are refused rather than passed on.
        if (!std::isfinite(v))
            fail(core_messages::paradoxNotNumber(f.name));
        value.kind = Kind::Real;
        value.real = v;
        return;
    }
    case Logical: {
        char v = 0;
        PX_get_data_byte(px, p, f.length, &v);
        value.kind = Kind::Boolean;
        // Any nonzero byte reads as true.
        value.integer = v != 0;
        return;
    }
    case Date: {
        long v = 0;
        PX_get_data_long(px, p, f.length, &v);
        int y = 0, m = 0, d = 0;
        // Outside this day range, y, m and d stay 0, which is not a valid QDate, so the field
        // fails below.
        if (v > 0 && v < 3660000)
            PX_SdnToGregorian(v + kDaysBeforeEpoch, &y, &m, &d);
        // Four digits of year at most: a date past 9999 is damage, and has no written form.
        if (y > 9999 || !QDate(y, m, d).isValid())
            fail(core_messages::paradoxBadDate(f.name));
        value.kind = Kind::Date;
        value.year = y;
        value.month = m;
        value.day = d;
        return;
    }
    case Time: {
        long v = 0;
        PX_get_data_long(px, p, f.length, &v);
        // Times are milliseconds since midnight, so they must lie within one day.
        if (v < 0 || v >= kMsPerDay)
            fail(core_messages::paradoxBadTime(f.name));
        value.kind = Kind::Time;
        value.integer = v;
        return;
    }
    }
}

// Null maps to an invalid QVariant; a text is copied out of the shared record buffer.
QVariant variantOf(const Value& v) {
    switch (v.kind) {
    case Value::Kind::Null:
        break;
    case Value::Kind::Integer:
        return int(v.integer);
    case Value::Kind::Boolean:
        return v.integer != 0;
    case Value::Kind::Real:
        return v.real;
    case Value::Kind::Text:
        return QString::fromUtf8(v.text);
    case Value::Kind::Date:
        return QDate(v.year, v.month, v.day);
    case Value::Kind::Time:
        return QTime::fromMSecsSinceStartOfDay(int(v.integer));
    }
    return {};
}

} // namespace

// Matches names without regard to case. On duplicates the first one wins, and -1 means no field
// has that name.
int Table::fieldIndex(QStringView name) const {
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Only the header is checked and read; no record is touched.
Layout readLayout(const QByteArray& bytes) {
    const Header h = checkHeader(bytes);
    return Layout{h.fields, h.codePage, h.numRecords};
}

// The values vector and the texts it points into are reused for every record. row must copy
// whatever it keeps before it returns.
void readValues(const QByteArray& bytes, const std::function<void(const std::vector<Value>& row)>& row) {
    Header h = checkHeader(bytes);
    // pxlib decodes the values. Its own opening of a table is not used: on a damaged
    // chain of blocks it frees memory twice, so the header and the blocks are walked
    // here, every size checked against the bytes.
    QString lastError;
    PxDoc px = newDoc(&lastError);
    TextDecoder decoder(h.codePage);

    // Records are read along the chain of data blocks; each block is visited once.
    std::vector<bool> visited(size_t(h.fileBlocks) + 1);
    QByteArray record(h.recordSize + 8, '\0'); // pxlib's decoders may look a few bytes past a field
    // The same bound that checkHeader used to limit numRecords.
    const int perBlock = (h.blockSize - kBlockHeader) / h.recordSize;
    qint64 read = 0;
    std::vector<Value> values(size_t(h.numFields));
    std::vector<size_t> textEnds(size_t(h.numFields));
    std::string texts;
    texts.reserve(size_t(h.recordSize) * 3);
    // Blocks are numbered from 1, which is why visited has fileBlocks + 1 entries, and 0 ends the
    // chain. An empty table never follows the chain at all.
    for (int block = h.numRecords > 0 ? h.firstBlock : 0; block != 0;) {
        // Refuses block numbers past the file and any block seen before, so a looping chain ends
        // with an error.
        if (block > h.fileBlocks || visited[size_t(block)])
            fail(core_messages::kParadoxChain);
        visited[size_t(block)] = true;
        // Block k starts at headerSize + (k - 1) × blockSize; checkHeader made sure every such
        // block lies within bytes.
        const qint64 at = h.headerSize + qint64(block - 1) * h.blockSize;
        const int next = le16(bytes, at);
        // The used size is the offset of the block's last record, and negative means empty. With
        // 100-byte records, a used size of 200 gives 3 records and -100 gives none.
        const int used = qint16(le16(bytes, at + 4));
        const int count = used >= 0 ? used / h.recordSize + 1 : 0;
        if (count > perBlock)
            fail(core_messages::kParadoxBlockOverfull);
        for (int r = 0; r < count; ++r) {
            // A block holding more records than the header counts is damage.
            if (read == h.numRecords)
                fail(core_messages::kParadoxMoreRecords);
            // Copied into a buffer with zeroed spare bytes at its end, because decoding may read
            // past the field.
            std::memcpy(record.data(), bytes.constData() + at + kBlockHeader + qint64(r) * h.recordSize,
                        size_t(h.recordSize));
            texts.clear();
            char* p = record.data();
            for (size_t k = 0; k < h.fields.size(); ++k) {
                decodeValue(px.get(), h.fields[k], p, decoder, texts, values[k]);
                // The end of each field's text in texts; fields without text repeat the previous
                // end.
                textEnds[k] = texts.size();
                p += h.fields[k].length;
            }
            // The texts are pointed at once they are all in: appending may move them.
            for (size_t k = 0, start = 0; k < values.size(); start = textEnds[k++])
                if (values[k].kind == Value::Kind::Text)
                    values[k].text = QByteArrayView(texts.data() + start, qsizetype(textEnds[k] - start));
            ++read;
            // Rows reach the callback in chain order.
            row(values);
        }
        // The next link was read before the records, from this block's header.
        block = next;
    }
    // A chain holding fewer records than the header counts is damage as well.
    if (read != h.numRecords)
        fail(core_messages::kParadoxFewerRecords);
}

// One QVariantList is refilled for each record and passed by reference.
void readRecords(const QByteArray& bytes, const std::function<void(const QVariantList& row)>& row) {
    QVariantList variants;
    readValues(bytes, [&](const std::vector<Value>& values) {
        variants.clear();
        for (const Value& v : values)
            variants << variantOf(v);
        row(variants);
    });
}

// The header is checked twice, once for the layout and again while reading the records.
Table readTable(const QByteArray& bytes) {
    const Layout layout = readLayout(bytes);
    Table table;
    table.fields = layout.fields;
    table.codePage = layout.codePage;
    readRecords(bytes, [&](const QVariantList& row) { table.rows << row; });
    return table;
}

namespace {

// pxlib writes through the stream functions of its document. Its own ones go to a
// stdio stream, and it zeroes every new data block one byte at a time with a seek
// between bytes, which costs system calls per byte and made a table of a million
// records take many minutes. The table is built in memory instead, through
// functions of our own, and written out whole.
struct MemoryTable {
    // Shared by the error handler and the four stream functions below, through the document's user
    // data.
    QString lastError;
    // The whole file, with the header first.
    std::vector<char> bytes;
    // The stream's current offset, which may lie past the end after a seek.
    size_t position = 0;
};

// The MemoryTable lives in errorhandler_user_data, where buildTable puts it before any stream
// call.
MemoryTable& memoryOf(pxdoc_t* px) {
    return *static_cast<MemoryTable*>(px->errorhandler_user_data);
}

// Reads at or past the end return 0 bytes.
size_t memoryRead(pxdoc_t* px, pxstream_t*, size_t size, void* buffer) {
    MemoryTable& m = memoryOf(px);
    const size_t n = m.position < m.bytes.size() ? std::min(size, m.bytes.size() - m.position) : 0;
    std::memcpy(buffer, m.bytes.data() + m.position, n);
    m.position += n;
    return n;
}

// Grows the vector as needed, at least doubling its capacity. A write after a seek past the end
// leaves zeros in the gap, because resize zero-fills.
size_t memoryWrite(pxdoc_t* px, pxstream_t*, size_t size, void* buffer) {
    MemoryTable& m = memoryOf(px);
    if (m.position + size > m.bytes.size()) {
        if (m.position + size > m.bytes.capacity())
            m.bytes.reserve(std::max(m.position + size, 2 * m.bytes.capacity()));
        m.bytes.resize(m.position + size);
    }
    std::memcpy(m.bytes.data() + m.position, buffer, size);
    m.position += size;
    return size;
}

// SEEK_END is measured from the current size. Seeking past the end is allowed, while a negative
// result is refused with -1.
int memorySeek(pxdoc_t* px, pxstream_t*, long offset, int whence) {
    MemoryTable& m = memoryOf(px);
    const long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? long(m.position) : long(m.bytes.size());
    if (base + offset < 0)
        return -1;
    m.position = size_t(base + offset);
    return 0;
}

long memoryTell(pxdoc_t* px, pxstream_t*) {
    return long(memoryOf(px).position);
}

// Writes a table of the given fields with the records next gives.
std::vector<char> buildTable(const std::vector<schema::Field>& fields,
                             const std::function<bool(QVariantList& row)>& next) {
    // Declared before px, so it outlives the document whose stream functions write into it.
    MemoryTable memory;
    // Opened before the document and closed after it: pxlib keeps it until the end.
    QByteArray header(0x10000, '\0');
    // A 64 KiB buffer in memory that receives only the header pxlib writes when it creates the
    // table.
    File headerStream(fmemopen(header.data(), size_t(header.size()), "w+"));
    if (!headerStream)
        fail(core_messages::kParadoxNoMemory);
    // Created without an error target, then given a handler that writes into memory, so errors and
    // stream state share one object.
    PxDoc px = newDoc(nullptr);
    px->errorhandler_user_data = &memory;
    px->errorhandler = [](pxdoc_t*, int, const char* msg, void* data) {
        if (msg)
            static_cast<MemoryTable*>(data)->lastError = QString::fromLocal8Bit(msg);
    };
    const int n = int(fields.size());
    auto* pxf = static_cast<pxfield_t*>(px->malloc(px.get(), sizeof(pxfield_t) * size_t(n), "fields"));
    std::vector<FieldDescriptor> layout;
    int recordSize = 0;
    for (int i = 0; i < n; ++i) {
        const schema::Field& f = fields[size_t(i)];
        // Number is also the type for Decimal fields.
        int type = Number;
        switch (f.type) {
        case schema::FieldType::Alpha:
            type = Alpha;
            break;
        case schema::FieldType::Long:
            type = Long;
            break;
        case schema::FieldType::AutoInc:
            type = AutoInc;
            break;
        case schema::FieldType::Short:
            type = Short;
            break;
        case schema::FieldType::Logical:
            type = Logical;
            break;
        case schema::FieldType::Date:
            type = Date;
            break;
        case schema::FieldType::Time:
            type = Time;
            break;
        case schema::FieldType::Number:
        case schema::FieldType::Decimal:
            type = Number;
            break;
        }
        // Alpha takes the schema's width; the other types take their fixed width. Field names are
        // passed in Latin-1.
        const int length = type == Alpha ? f.width : expectedLength(type);
        pxf[i].px_fname = PX_strdup(px.get(), f.name.toLatin1().constData());
        pxf[i].px_ftype = char(type);
        pxf[i].px_flen = length;
        pxf[i].px_fdc = 0;
        layout.push_back({f.name, type, length});
        recordSize += length;
    }
    // pxlib creates a table only on a stdio stream: it writes the header there, and
    // everything after that goes to memory.
    if (PX_create_fp(px.get(), pxf, n, headerStream.get(), pxfFileTypNonIndexDB) < 0)
        fail(core_messages::paradoxNotCreated(memory.lastError));
    // The end of the header as pxlib leaves it, where records start.
    const long position = std::ftell(headerStream.get());
    // Flushing and seeking to the end makes the next ftell give everything written to the memory
    // stream. position then puts the write offset back where pxlib left it.
    if (position <= 0 || std::fflush(headerStream.get()) != 0 ||
        std::fseek(headerStream.get(), 0, SEEK_END) != 0)
        fail(core_messages::kParadoxWriteFailed);
    memory.bytes.assign(header.constData(), header.constData() + std::ftell(headerStream.get()));
    memory.position = size_t(position);
    // Both the document's and the stream's function pointers are switched, so every later write
    // goes to memory.
    px->read = px->px_stream->read = memoryRead;
    px->write = px->px_stream->write = memoryWrite;
    px->seek = px->px_stream->seek = memorySeek;
    px->tell = px->px_stream->tell = memoryTell;
    // Matches the Windows-1251 bytes that the Alpha fields receive.
    PX_set_value(px.get(), "codepage", 1251);

    QByteArray record(recordSize, '\0');
    QVariantList row;
    // The comma expression empties row before each call to next, so a producer that appends starts
    // from an empty list.
    while (row.clear(), next(row)) {
        record.fill('\0');
        char* p = record.data();
        for (int i = 0; i < n; ++i) {
            const FieldDescriptor& f = layout[size_t(i)];
            // A row shorter than the fields leaves the missing ones null.
            const QVariant v = i < row.size() ? row[i] : QVariant();
            // Null values and empty texts stay all zero, which decodeValue reads back as Null.
            if (!v.isNull() && !(f.type == Alpha && v.toString().isEmpty())) {
                switch (f.type) {
                case Alpha: {
                    const QByteArray text = codec::toWin1251(v.toString());
                    // A text too long for its field fails; a shorter one is padded with the zeros
                    // already in the record.
                    if (text.size() > f.length)
                        fail(core_messages::paradoxTextTooLong(f.name, f.length));
                    std::memcpy(p, text.constData(), size_t(text.size()));
                    break;
                }
                case Short:
                    PX_put_data_short(px.get(), p, f.length, short(v.toInt()));
                    break;
                case Long:
                case AutoInc:
                    PX_put_data_long(px.get(), p, f.length, v.toInt());
                    break;
                case Number:
                    PX_put_data_double(px.get(), p, f.length, v.toDouble());
                    break;
                case Logical:
                    PX_put_data_byte(px.get(), p, f.length, v.toBool() ? 1 : 0);
                    break;
                case Date: {
                    const QDate d = v.toDate();
                    // The reverse of the reading side: a day number counted from the same start.
                    PX_put_data_long(px.get(), p, f.length,
                                     int(PX_GregorianToSdn(d.year(), d.month(), d.day()) - kDaysBeforeEpoch));
                    break;
                }
                case Time:
                    PX_put_data_long(px.get(), p, f.length, v.toTime().msecsSinceStartOfDay());
                    break;
                }
            }
            p += f.length;
        }
        if (PX_put_record(px.get(), record.data()) < 0)
            fail(core_messages::paradoxNotWritten(memory.lastError));
    }
    // Closing lets pxlib finish its last writes into memory; the document is freed before the
    // bytes are taken.
    PX_close(px.get());
    px.reset();
    if (memory.bytes.empty())
        fail(core_messages::kParadoxWriteFailed);
    return std::move(memory.bytes);
}

} // namespace

// Feeds rows in order from the list and returns the file's bytes.
QByteArray writeTable(const std::vector<schema::Field>& fields, const QList<QVariantList>& rows) {
    qsizetype k = 0;
    const std::vector<char> bytes = buildTable(fields, [&](QVariantList& row) {
        if (k == rows.size())
            return false;
        row = rows[k++];
        return true;
    });
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

// Builds the whole table in memory first, so any error in the rows is raised before path is opened
// or truncated.
void writeTableFile(const QString& path, const std::vector<schema::Field>& fields,
                    const std::function<bool(QVariantList& row)>& next) {
    const std::vector<char> bytes = buildTable(fields, next);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(core_messages::fileNotCreated(path));
    if (file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) || !file.flush())
        fail(core_messages::fileNotWritten(path));
}

} // namespace paradox
