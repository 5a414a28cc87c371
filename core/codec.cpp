/*
 * Converts between Unicode text and the single-byte Windows-1251 code page through lookup tables
 * built once on first use. Bytes below 0x80 map to themselves, 0x80..0xBF go through kUpperHalf,
 * and 0xC0..0xFF map to a contiguous run starting at U+0410. The reverse table and a bitset of
 * encodable UTF-16 units are filled in that same pass. Every public function reads the shared
 * Tables through tables(), so encoding and decoding always agree.
 */
#include "core/codec.h"

#include "core/core_messages.h"
#include "core/errors.h"

#include <array>
#include <bitset>

namespace codec {
namespace {

// Unicode of the bytes 0x80..0xBF; 0x98 has no character (0).
constexpr std::array<char16_t, 64> kUpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0000, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

struct Tables {
    std::array<char16_t, 256> toUnicode{};
    // Indexed by UTF-16 unit; because 0 also marks a missing code, the representable bitset is
    // what decides whether a unit encodes.
    std::array<unsigned char, 0x10000> fromUnicode{}; // 0 = no code (except for U+0000 itself)
    std::bitset<0x10000> representable;

    Tables() {
        for (int b = 0; b < 256; ++b) {
            char16_t u = b < 0x80   ? char16_t(b)
                         : b < 0xC0 ? kUpperHalf[b - 0x80]
                                    : char16_t(0x0410 + b - 0xC0);
            toUnicode[b] = u;
            // Skipping the empty 0x98 slot keeps it from overwriting the entry for U+0000 with
            // 0x98, so U+0000 still encodes to byte 0.
            if (u != 0 || b == 0) {
                fromUnicode[u] = static_cast<unsigned char>(b);
                representable.set(u);
            }
        }
    }
};

const Tables& tables() {
    static const Tables t;
    return t;
}

} // namespace

bool isWin1251(char32_t codePoint) {
    // The range check comes first because std::bitset::test throws for positions past its size.
    return codePoint < 0x10000 && tables().representable.test(codePoint);
}

QChar firstNonWin1251(QStringView text) {
    const auto& t = tables();
    for (QChar c : text)
        if (!t.representable.test(c.unicode()))
            return c;
    return QChar();
}

bool isWin1251(QStringView text) {
    const auto& t = tables();
    for (QChar c : text)
        if (!t.representable.test(c.unicode()))
            return false;
    return true;
}

QByteArray toWin1251(QStringView text) {
    const auto& t = tables();
    QByteArray out;
    // One byte per UTF-16 unit; a surrogate is never representable, so text outside the Basic
    // Multilingual Plane throws.
    out.resize(text.size());
    char* p = out.data();
    for (QChar c : text) {
        if (!t.representable.test(c.unicode()))
            throw UserError(core_messages::notWin1251(c));
        *p++ = static_cast<char>(t.fromUnicode[c.unicode()]);
    }
    return out;
}

QChar win1251Char(unsigned char byte) {
    return QChar(tables().toUnicode[byte]);
}

QString fromWin1251(const QByteArray& bytes) {
    QString out;
    out.resize(bytes.size());
    QChar* p = out.data();
    for (char b : bytes) {
        char16_t u = tables().toUnicode[static_cast<unsigned char>(b)];
        *p++ = QChar(u != 0 || b == 0 ? u : char16_t(0xFFFD));
    }
    return out;
}

} // namespace codec
