/*
 * Implements the shared rounding, parsing, key-filter and text helpers declared in common.h with
 * plain arithmetic on doubles and UTF-16 units. Whole-number parsing goes through wholeNumber,
 * which SafeStrToInt and NextNumber share. SafeStrToFloat validates the text with a regular
 * expression before handing it to std::from_chars.
 */
#include "core/common.h"

#include "core/codes.h"
#include "core/number_text.h"

#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace {

constexpr QChar kBackspace = u'\b';

// Letters are upper-cased by this distance, in ASCII as in the Russian alphabet.
constexpr char16_t kCaseDistance = 0x20;
// These code points make А..я one contiguous run, so range tests and the 0x20 case shift work on
// it, while Ё and ё lie outside it.
constexpr char16_t kCyrillicCapitalA = u'\u0410';
constexpr char16_t kCyrillicSmallA = u'\u0430';
constexpr char16_t kCyrillicSmallYa = u'\u044F';
constexpr char16_t kCyrillicCapitalYo = u'\u0401';
constexpr char16_t kCyrillicSmallYo = u'\u0451';

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool isLatinLetter(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Rounds to the nearest whole number, halves to the even neighbour (the default
// rounding mode of the floating-point unit).
double roundHalfEven(double x) {
    return std::nearbyint(x);
}

// A decimal whole number with an optional sign after any leading blanks, taking the
// whole rest of the text; nothing when the text is anything else or out of range.
std::optional<int> wholeNumber(const QString& text) {
    qsizetype start = 0;
    while (start < text.size() && text[start].isSpace()) {
        ++start;
    }
    const QStringView number = QStringView(text).mid(start);
    const qsizetype firstDigit = !number.isEmpty() && (number[0] == u'+' || number[0] == u'-') ? 1 : 0;
    // A bare sign fails the size test. The digit check allows only ASCII digits and rejects
    // trailing blanks before toInt runs, and toInt reports overflow through ok.
    if (number.size() == firstDigit || !std::all_of(number.begin() + firstDigit, number.end(), isDigit)) {
        return std::nullopt;
    }
    bool ok = false;
    const int value = number.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

double TruncAmount(double x) {
    const double integer = std::trunc(x);
    // Negative values go one unit further down: −2.5 truncates to −2, its fraction −0.5 is not
    // above 0.001, so the result is −3.
    return x - integer > 0.001 ? integer : integer - 1;
}

double RoundTo10(double x) {
    const double rounded = roundHalfEven(x);
    const double tens = rounded - std::fmod(rounded, 10);
    // For 124.6, rounded is 125 and tens is 120; 124.6 − 120 = 4.6 is below 5, so the result is
    // 120. For −127, fmod keeps the sign (−7), which gives tens −120.
    return x - tens >= 5 ? tens + 10 : tens;
}

double RoundToMultiple(int step, double x) {
    Q_ASSERT(step >= 1);
    const double rounded = roundHalfEven(x);
    const double overMultiple = std::fmod(rounded, step);
    // True only for a whole x that is already a multiple. For step 10 and x = 20.3, rounded is 20,
    // the remainder is 0 and the difference is 0.3, so the result is 20 − 0 + 10 = 30.
    if ((x - rounded) + overMultiple == 0) {
        return x; // a whole multiple already
    }
    return rounded - overMultiple + step;
}

double RoundToFraction(int denominator, double x) {
    Q_ASSERT(denominator >= 1);
    const double integer = std::trunc(x);
    const double scaled = (x - integer) * denominator;
    double units = std::trunc(scaled);
    const double rest = scaled - units;
    // For 1.235 with denominator 100, scaled is just under 23.5, units is 23 and rest is about
    // 0.4999. That passes the 0.499 test and gives 1.24.
    if (rest > 0.499) {
        units += 1;
    } else if (rest <= -0.499) {
        units -= 1;
    }
    return integer + units / denominator;
}

double VatAmount(int senderKind, double amount, double ratePercent) {
    return senderKind == codes::kOrganisation ? amount / 100 * ratePercent : 0;
}

double SafeStrToFloat(const QString& text) {
    static const QRegularExpression number(
        QStringLiteral("^[+-]?([0-9]+(%1[0-9]*)?|%1[0-9]+)([eE][+-]?[0-9]+)?$").arg(kDecimalSeparator));
    const QString trimmed = text.trimmed();
    if (!number.match(trimmed).hasMatch()) {
        return 0;
    }
    // The parser below knows the point as separator and no leading plus.
    QByteArray plain = trimmed.toLatin1().replace(kDecimalSeparator.toLatin1(), '.');
    if (plain.startsWith('+')) {
        plain.remove(0, 1);
    }
    double value = 0;
    const auto parsed = std::from_chars(plain.constData(), plain.constData() + plain.size(), value);
    // std::from_chars reports values outside the range of a double as an error, so they read 0.
    return parsed.ec == std::errc() ? value : 0;
}

int SafeStrToInt(const QString& text) {
    return wholeNumber(text).value_or(0);
}

QString NextNumber(const QString& text) {
    const std::optional<int> number = wholeNumber(text);
    // Counted in 64 bits, so that the largest 32-bit number still has a successor.
    return number ? QString::number(qint64(*number) + 1) : QStringLiteral("0");
}

QChar DigitKeyFilter(QChar key) {
    return key == kBackspace || isDigit(key) ? key : QChar();
}

QChar DecimalKeyFilter(QChar key) {
    if (key == u'.') {
        return kDecimalSeparator;
    }
    return key == kDecimalSeparator ? key : DigitKeyFilter(key);
}

QChar NameKeyFilter(QChar key) {
    static constexpr QStringView kPunctuation = u" \",-./\\_";
    const bool passes = key == kBackspace || isDigit(key) || isLatinLetter(key) ||
                        (key >= kCyrillicCapitalA && key <= kCyrillicSmallYa) || kPunctuation.contains(key);
    return passes ? key : QChar();
}

QString CenterText(const QString& text) {
    const qsizetype blanks = kPrintLineWidth - text.size();
    if (blanks <= 0) {
        return text;
    }
    // A 100-character text needs 23 blanks: 12 go in front and 11 behind.
    return QString(blanks - blanks / 2, u' ') + text + QString(blanks / 2, u' ');
}

QString UpperCaseRus(const QString& text) {
    QString result = text;
    for (QChar& c : result) {
        if ((c >= u'a' && c <= u'z') || (c >= kCyrillicSmallA && c <= kCyrillicSmallYa)) {
            c = QChar(char16_t(c.unicode() - kCaseDistance));
        } else if (c == kCyrillicSmallYo) {
            c = QChar(kCyrillicCapitalYo);
        }
    }
    return result;
}

// The replacement character comes before the character it replaces in the argument order.
QString ReplaceChar(const QString& text, QChar newChar, QChar oldChar) {
    QString result = text;
    const qsizetype at = result.indexOf(oldChar);
    if (at >= 0) {
        result[at] = newChar;
    }
    return result;
}
