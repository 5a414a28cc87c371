#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>

// Where each text of an envelope goes. The layout is kept in a file of the data
// folder (Reports/envelopes.json) so that a site can move a text without a new
// version of the program; the program carries the same layout built in and falls
// back to it when the file is missing or unreadable.

// The texts of an envelope, in the order they are listed.
enum class EnvelopeText {
    Addressee1,
    Addressee2,
    Addressee3,
    Addressee4,
    Addressee5,
    Addressee6,
    Mark,
    Notice,
    LabelTo,    // "Каму", beside the start of the first addressee line
    LabelWhere, // "Куды", beside the start of the third addressee line
    Sender1,
    Sender2,
    Sender3,
    Sender4,
    Barcode, // the item identifier as a bar code with its text below
};
constexpr int kEnvelopeTextCount = int(EnvelopeText::Barcode) + 1;

// The name of a text in the layout file and in the composed text.
QString envelopeTextName(EnvelopeText text);

// A column on the envelope. Every text is turned by 90 degrees and reads upwards:
// it starts at the bottom of its column (top + length) and runs towards the top.
// Millimetres from the top left corner of the printing area.
struct TextPlace {
    double left = 0;
    double top = 0;
    double length = 0; // along the text
    double width = 5;  // across it: the column; for the bar code, bars and text together
    double pointSize = 10;
    bool bold = true;
    bool grows = false; // the column grows with its text instead of cutting it

    bool operator==(const TextPlace&) const = default;
};

struct EnvelopeFormat {
    QString id;                           // "114x162", as the command line names it
    QString caption;                      // the button that chooses it
    double pageWidth = 0, pageHeight = 0; // millimetres
    double margin = 0;                    // on every side
    double bandTop = 0;                   // the envelope's band below the top margin
    std::array<TextPlace, kEnvelopeTextCount> places{};

    const TextPlace& place(EnvelopeText text) const { return places[size_t(text)]; }
    bool operator==(const EnvelopeFormat&) const = default;
};

struct EnvelopeLayout {
    QString fontFamily; // the face of every text
    QList<EnvelopeFormat> formats;

    // The format with that id; throws UserError naming the formats there are.
    const EnvelopeFormat& format(const QString& id) const;
    bool operator==(const EnvelopeLayout&) const = default;
};

// The layout the program carries: the three envelope formats.
const EnvelopeLayout& builtInEnvelopeLayout();

// The layout as the file holds it (JSON, UTF-8).
QByteArray envelopeLayoutJson(const EnvelopeLayout& layout);
// Reads a layout file's bytes; throws UserError saying what is wrong.
EnvelopeLayout parseEnvelopeLayout(const QByteArray& json);

// The layout file of a data folder.
QString envelopeLayoutPath(const QString& dataPath);

struct LoadedEnvelopeLayout {
    EnvelopeLayout layout;
    QString problem; // why the built-in layout is used; empty when the file was read
};
// Reads the data folder's layout file, or falls back to the built-in layout
// with the reason, so that envelopes are never printed blank.
LoadedEnvelopeLayout loadEnvelopeLayout(const QString& dataPath);
