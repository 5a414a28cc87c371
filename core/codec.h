#pragma once

#include <QByteArray>
#include <QString>

// Every text the system stores, prints or exports must be representable in
// Windows-1251, the code page of the post's files. This is the one place that
// knows the code page.
namespace codec {

// True when every character of text has a Windows-1251 code.
bool isWin1251(QStringView text);

// True when the Unicode code point has a Windows-1251 code.
bool isWin1251(char32_t codePoint);

// The first character of text without a Windows-1251 code, or a null QChar.
QChar firstNonWin1251(QStringView text);

// Encodes text; throws UserError naming the character when one cannot be encoded.
QByteArray toWin1251(QStringView text);

QString fromWin1251(const QByteArray& bytes);

// The Unicode character of a Windows-1251 byte.
QChar win1251Char(unsigned char byte);

} // namespace codec
