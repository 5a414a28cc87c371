/*
 * Describes where every envelope text sits on each format and carries three formats built in. It
 * also turns a layout to and from the JSON file in the data folder. builtInFormat expands the
 * compact FormatFigures rows into full TextPlace arrays. envelopeLayoutJson writes every text of
 * every format, and parseEnvelopeLayout reads them back through number, flag and parsePlace, which
 * refuse any absent, wrong-typed or out-of-range value with a UserError. loadEnvelopeLayout uses
 * the file when it exists and parses; otherwise it returns the built-in layout together with the
 * reason.
 */
#include "documents/envelope_layout.h"

#include "core/errors.h"
#include "documents/document_messages.h"
#include "documents/file_writing.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace {

// Indexed by EnvelopeText, so the order here must match the enum. These strings are both the JSON
// keys and the names shown in the composed text.
const char* const kTextNames[kEnvelopeTextCount] = {
    "addressee1", "addressee2", "addressee3", "addressee4", "addressee5", "addressee6", "mark",   "notice",
    "labelTo",    "labelWhere", "sender1",    "sender2",    "sender3",    "sender4",    "barcode"};

// Liberation Sans has the metrics of the Arial the envelopes were laid out in.
const QString kFontFamily = QStringLiteral("Liberation Sans");

// The fonts of the texts: bold 10 points; mark and notice 12; labels regular 8.
constexpr double kLabelWidth = 4;

// One row per built-in format, in millimetres, holding only the figures that differ between
// formats. The lengths, widths and sizes that all formats share are filled in by builtInFormat.
struct FormatFigures {
    const char* id;
    const char* caption;
    double pageWidth, pageHeight, margin;
    double addresseeLeft[6];
    double addresseeTop;
    double markLeft, noticeLeft, markTop;
    double labelToLeft, labelWhereLeft, labelTop;
    double sender1Left, sender1Top;
    double senderLeft[3];
    double senderTop;
    TextPlace barcode; // clear of every text, where the post's scanners look for it
};

// The three formats. The euro envelope keeps the caption it has always had,
// though its sheet is 228 mm high.
const FormatFigures kFigures[] = {
    {"114x162",
     "Стандартные 114х162",
     114,
     162,
     5,
     {67.9, 72.9, 77.9, 82.9, 87.9, 93.1},
     9.9,
     70.0,
     65.0,
     85,
     68.9,
     79.0,
     74.9,
     1.0,
     27,
     {6.0, 11.0, 16.0},
     65,
     {30, 10, 50, 15, 8, false, false}},
    {"110x220",
     "Стандартные 110х220",
     110,
     220,
     5,
     {63.4, 68.4, 73.4, 78.4, 83.4, 88.3},
     9.8,
     58.0,
     53.0,
     137,
     64.3,
     74.3,
     74.8,
     2.0,
     76,
     {7.0, 12.0, 17.0},
     114,
     {30, 10, 55, 15, 8, false, false}},
    {"158x228",
     "Евро 158х258",
     158,
     228,
     10,
     {100.5, 105.5, 110.5, 115.5, 120.5, 125.6},
     10.8,
     97.0,
     92.0,
     138,
     101.6,
     111.6,
     75.8,
     6.0,
     83,
     {11.0, 16.0, 21.0},
     121,
     {50, 10, 60, 18, 8, false, false}},
};

// Addressee and sender lines give only left, top and length, and take the TextPlace defaults of
// width 5, size 10 and bold. Every built-in format gets a band of 5 mm below the top margin.
EnvelopeFormat builtInFormat(const FormatFigures& f) {
    EnvelopeFormat format;
    format.id = QString::fromLatin1(f.id);
    format.caption = QString::fromUtf8(f.caption);
    format.pageWidth = f.pageWidth;
    format.pageHeight = f.pageHeight;
    format.margin = f.margin;
    format.bandTop = 5;
    auto set = [&](EnvelopeText text, TextPlace place) { format.places[size_t(text)] = place; };
    // The six addressee texts are consecutive in EnvelopeText, so Addressee1 + k reaches each of
    // them. They share one top and step 5 mm in left, for example 67.9, 72.9 and so on, giving six
    // 5 mm columns side by side.
    for (int k = 0; k < 6; ++k)
        set(EnvelopeText(int(EnvelopeText::Addressee1) + k), {f.addresseeLeft[k], f.addresseeTop, 65});
    set(EnvelopeText::Mark, {f.markLeft, f.markTop, 57, 5, 12, true, true});
    set(EnvelopeText::Notice, {f.noticeLeft, f.markTop, 57, 5, 12, true, true});
    set(EnvelopeText::LabelTo, {f.labelToLeft, f.labelTop, 10, kLabelWidth, 8, false});
    set(EnvelopeText::LabelWhere, {f.labelWhereLeft, f.labelTop, 10, kLabelWidth, 8, false});
    set(EnvelopeText::Sender1, {f.sender1Left, f.sender1Top, 118});
    // Sender2 to Sender4 are consecutive in the same way. They share senderTop and a length of 80.
    for (int k = 0; k < 3; ++k)
        set(EnvelopeText(int(EnvelopeText::Sender2) + k), {f.senderLeft[k], f.senderTop, 80});
    set(EnvelopeText::Barcode, f.barcode);
    return format;
}

// The keys match the ones parsePlace reads, so a layout that is written and read back compares
// equal.
QJsonObject placeJson(const TextPlace& p) {
    return {{"left", p.left},      {"top", p.top},   {"length", p.length}, {"width", p.width},
            {"size", p.pointSize}, {"bold", p.bold}, {"grows", p.grows}};
}

[[noreturn]] void invalid(const QString& what) {
    throw UserError(document_messages::layoutInvalid(what));
}

// Reads a required number. A missing key, a non-number, a non-finite value or one outside [low,
// high] fails with the key, the place and the range in the message; for example, a text width of 0
// is refused because its low is 1.
double number(const QJsonObject& o, const char* key, const QString& where, double low, double high) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble() || !std::isfinite(v.toDouble()) || v.toDouble() < low || v.toDouble() > high)
        invalid(document_messages::layoutNoNumber(where, QLatin1String(key), low, high));
    return v.toDouble();
}

// Booleans are not coerced: "bold": 1 or a missing key fails.
bool flag(const QJsonObject& o, const char* key, const QString& where) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isBool())
        invalid(document_messages::layoutNoFlag(where, QLatin1String(key)));
    return v.toBool();
}

// Every field is required. The ranges keep positions and lengths within 1000 mm, widths within 100
// mm and sizes between 1 and 72 points.
TextPlace parsePlace(const QJsonObject& o, const QString& where) {
    TextPlace p;
    p.left = number(o, "left", where, 0, 1000);
    p.top = number(o, "top", where, 0, 1000);
    p.length = number(o, "length", where, 1, 1000);
    p.width = number(o, "width", where, 1, 100);
    p.pointSize = number(o, "size", where, 1, 72);
    p.bold = flag(o, "bold", where);
    p.grows = flag(o, "grows", where);
    return p;
}

EnvelopeFormat parseFormat(const QJsonObject& o) {
    EnvelopeFormat f;
    // toString gives an empty string for a missing or non-string value, so such an id counts as
    // unnamed.
    f.id = o.value("id").toString();
    f.caption = o.value("caption").toString();
    if (f.id.isEmpty() || f.caption.isEmpty())
        invalid(document_messages::kLayoutFormatUnnamed);
    // Format fields are labelled by the id, so messages name the format that is wrong.
    f.pageWidth = number(o, "width", f.id, 10, 1000);
    f.pageHeight = number(o, "height", f.id, 10, 1000);
    f.margin = number(o, "margin", f.id, 0, 100);
    f.bandTop = number(o, "band", f.id, 0, 100);
    const QJsonObject texts = o.value("texts").toObject();
    // Keys that are not in kTextNames are refused, so a misspelt text name is reported instead of
    // being silently unused.
    for (auto it = texts.begin(); it != texts.end(); ++it)
        if (!QList<const char*>(std::begin(kTextNames), std::end(kTextNames)).contains(it.key()))
            invalid(document_messages::layoutUnknownText(f.id, it.key()));
    // Each text must then be present as an object. Its messages are labelled "<id> <name>", for
    // example "114x162 mark".
    for (int k = 0; k < kEnvelopeTextCount; ++k) {
        const QString name = QString::fromLatin1(kTextNames[k]);
        if (!texts.value(name).isObject())
            invalid(document_messages::layoutMissingText(f.id, name));
        f.places[size_t(k)] = parsePlace(texts.value(name).toObject(), f.id + ' ' + name);
    }
    return f;
}

} // namespace

// text must be a valid enumerator, because it indexes kTextNames without a check.
QString envelopeTextName(EnvelopeText text) {
    return QString::fromLatin1(kTextNames[int(text)]);
}

// Searches the formats in order; when ids repeat, the first match wins. The error lists all ids,
// for example "114x162, 110x220, 158x228" for the built-in layout.
const EnvelopeFormat& EnvelopeLayout::format(const QString& id) const {
    QStringList ids;
    for (const EnvelopeFormat& f : formats) {
        if (f.id == id)
            return f;
        ids << f.id;
    }
    throw UserError(document_messages::noEnvelopeFormat(id, ids.join(", ")));
}

const EnvelopeLayout& builtInEnvelopeLayout() {
    // A function-local static, built once on the first call and handed out by reference after
    // that.
    static const EnvelopeLayout layout = [] {
        EnvelopeLayout l;
        l.fontFamily = kFontFamily;
        for (const FormatFigures& f : kFigures)
            l.formats << builtInFormat(f);
        return l;
    }();
    return layout;
}

// Writes the font and, for each format, every text under its name, with the same keys that
// parseEnvelopeLayout requires.
QByteArray envelopeLayoutJson(const EnvelopeLayout& layout) {
    QJsonArray formats;
    for (const EnvelopeFormat& f : layout.formats) {
        QJsonObject texts;
        for (int k = 0; k < kEnvelopeTextCount; ++k)
            texts.insert(QString::fromLatin1(kTextNames[k]), placeJson(f.places[size_t(k)]));
        formats.append(QJsonObject{{"id", f.id},
                                   {"caption", f.caption},
                                   {"width", f.pageWidth},
                                   {"height", f.pageHeight},
                                   {"margin", f.margin},
                                   {"band", f.bandTop},
                                   {"texts", texts}});
    }
    return QJsonDocument(QJsonObject{{"font", layout.fontFamily}, {"formats", formats}}).toJson();
}

EnvelopeLayout parseEnvelopeLayout(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        throw UserError(document_messages::layoutUnreadable(error.errorString(), error.offset));
    // A root that is not an object gives an empty object, which then fails for lack of a font
    // rather than as unreadable JSON.
    const QJsonObject root = document.object();
    EnvelopeLayout layout;
    layout.fontFamily = root.value("font").toString();
    if (layout.fontFamily.isEmpty())
        invalid(document_messages::kLayoutNoFont);
    // A format element that is not an object becomes an empty object and fails as unnamed.
    for (const QJsonValue& f : root.value("formats").toArray())
        layout.formats << parseFormat(f.toObject());
    if (layout.formats.isEmpty())
        invalid(document_messages::kLayoutNoFormats);
    return layout;
}

QString envelopeLayoutPath(const QString& dataPath) {
    return QDir(dataPath).filePath("Reports/envelopes.json");
}

// Returns the file's layout with an empty problem, or the built-in one with a message naming the
// native path and the reason. The reason is either a missing file or the text of a UserError from
// reading or parsing. Other exceptions pass through.
LoadedEnvelopeLayout loadEnvelopeLayout(const QString& dataPath) {
    const QString path = envelopeLayoutPath(dataPath);
    QString reason;
    try {
        bool exists = false;
        // exists tells a missing file apart from one that was read, so the built-in layout is used
        // without treating the absence as a read failure.
        const QByteArray bytes = readFileSafely(path, &exists);
        if (exists)
            return {parseEnvelopeLayout(bytes), QString()};
        reason = document_messages::kLayoutFileMissing;
    } catch (const UserError& e) {
        reason = e.message();
    }
    return {builtInEnvelopeLayout(),
            document_messages::layoutNotRead(QDir::toNativeSeparators(path), reason)};
}
