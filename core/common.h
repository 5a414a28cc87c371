#pragma once

#include <QChar>
#include <QString>

// Small procedures every part of the program shares: the rounding rules of the
// pricing, tolerant conversion of typed texts into numbers, the keystroke filters
// of input boxes, upper-casing of Russian text and the centring of printout lines.
// All are pure functions.

// ---- Rounding -----------------------------------------------------------------
//
// "Round" below means to the nearest whole number with halves going to the even
// neighbour; the integer part and the fraction keep the sign of the value.

// The number of whole units below x, where a value that exceeds a whole number by
// at most 0.001 counts as that whole number: the integer part of x when its
// fraction is above 0.001, otherwise the integer part minus one (2.5 → 2, 3 → 2,
// 3.0005 → 2, 3.002 → 3, 0 → −1). The pricing adds one to it to count started
// weight steps.
double TruncAmount(double x);

// Rounds an amount to tens: take the tens of x rounded to a whole number, and add ten
// when x exceeds them by 5 or more (124.5 → 120, 124.6 → 120, 125 → 130, 4.99 → 0).
// Negative amounts fall to their tens toward zero (−127 → −120).
double RoundTo10(double x);

// Raises a non-negative quantity to a multiple of step (at least 1): a whole
// multiple stays, anything else goes to the multiple above the value rounded to a
// whole number. So for step 10: 20 → 20, 20.3 → 30, 0.2 → 10, and 19.7 → 30,
// because 19.7 is first rounded to 20 and only then found not to be a multiple.
double RoundToMultiple(int step, double x);

// Rounds x to the nearest 1/denominator (at least 1), halves away from zero. A
// remainder above 0.499 of the last unit rounds up (at or below −0.499 down for
// negative values), so that decimal fractions such as 1.235 or 0.285, which are
// stored a hair below the half, still round up to 1.24 and 0.29.
double RoundToFraction(int denominator, double x);

// The VAT on an amount at ratePercent, charged to organisations (sender kind 2)
// only; other senders pay none. The caller rounds the result.
double VatAmount(int senderKind, double amount, double ratePercent);

// ---- Texts to numbers -------------------------------------------------------------

// The number a typed text holds, or 0 when it holds none; never fails. Blanks around
// the number are ignored. The decimal separator is the comma, as the decimal key
// filter produces it and as the number texts of this program write it; a full stop
// is not a separator, so "1.5" reads 0 (like any other text that is not a number).
// An exponent is accepted ("1,5E-6"), so that every number text the program writes
// reads back. Texts of values out of the range of a double read 0.
double SafeStrToFloat(const QString& text);

// The whole number a text holds, or 0 when it holds none; never fails. An empty or
// blank text reads 0, which is how a flag or code read from an empty field counts.
// The number is decimal with an optional sign; blanks may precede it, but any other
// character, a trailing blank included, makes the text invalid. A value outside the
// range of a 32-bit integer reads 0.
int SafeStrToInt(const QString& text);

// The number that follows the whole number in text, in decimal digits: "41" → "42".
// An empty or blank text has no number yet and gives "0", the first number. A text
// that holds no whole number (read as by SafeStrToInt) gives "0" as well: it cannot
// be continued, and starting again from the first number is what numbering wants,
// whereas handing the same text back would propose a number that is already taken.
QString NextNumber(const QString& text);

// ---- Keystroke filters --------------------------------------------------------------
//
// Each takes the character of a key press and returns the character to let through,
// or a null QChar when the keystroke is to be swallowed. Backspace (U+0008) always
// passes so that typing can be corrected.

// Digits only.
QChar DigitKeyFilter(QChar key);

// Digits and the decimal comma; a full stop is turned into a comma.
QChar DecimalKeyFilter(QChar key);

// What names and addresses may hold: blank, double quote, comma, hyphen, full stop,
// slash, backslash, underscore, digits, Latin letters and the Russian letters А to я.
// Everything else is swallowed, among it the apostrophe, brackets, colon, semicolon,
// the number sign № and the letters ё and Ё.
QChar NameKeyFilter(QChar key);

// ---- Texts ----------------------------------------------------------------------------

// The width of a line of the printed dispatch list.
constexpr int kPrintLineWidth = 123;

// Centres text in a printout line of kPrintLineWidth characters: of the blanks
// needed, the larger half goes in front, the smaller behind (120 characters get 2
// in front and 1 behind). The text is not trimmed first. A text that is already
// that wide or wider is returned unchanged: it cannot be centred, and cutting it
// would lose words of a title.
QString CenterText(const QString& text);

// Upper-cases the Latin letters a to z and the Russian letters а to я and ё; every
// other character, other Cyrillic letters such as the Belarusian і included, stays
// as it is.
QString UpperCaseRus(const QString& text);

// text with the first occurrence of oldChar, if any, replaced by newChar; later
// occurrences stay. Used to turn the decimal comma of a number text into a point.
QString ReplaceChar(const QString& text, QChar newChar, QChar oldChar);
