#include "core/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace {

constexpr int kSignificantDigits = 15;

// Below this, and from 10^kSignificantDigits up, the general form uses an exponent.
constexpr int kSmallestPlainExponent = -5;

// A finite value rounded to kSignificantDigits decimal digits:
// ±d.ddd… × 10^exponent, the digits being "d" followed by "ddd…".
struct RoundedDecimal {
    bool negative = false;
    std::string digits; // kSignificantDigits of them; the first is not 0 unless the value is zero
    int exponent = 0;
};

RoundedDecimal roundedDecimal(double value) {
    // Room for the longest such text, "-d.<14 digits>e-308".
    std::array<char, 32> buffer;
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                       std::chars_format::scientific, kSignificantDigits - 1);
    std::string_view text(buffer.data(), written.ptr);

    RoundedDecimal result;
    if (text.front() == '-') {
        result.negative = true;
        text.remove_prefix(1);
    }
    const auto exponentMark = text.find('e');
    result.digits = std::string(text.substr(0, 1)) + std::string(text.substr(2, exponentMark - 2));
    // The exponent always carries its sign, which the integer parser does not take.
    const bool negativeExponent = text[exponentMark + 1] == '-';
    const std::string_view exponentDigits = text.substr(exponentMark + 2);
    std::from_chars(exponentDigits.data(), exponentDigits.data() + exponentDigits.size(), result.exponent);
    if (negativeExponent) {
        result.exponent = -result.exponent;
    }
    return result;
}

QString nonFiniteText(double value) {
    if (std::isnan(value)) {
        return QStringLiteral("NAN");
    }
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString zeros(qsizetype count) {
    return QString(count, u'0');
}

// Adds one to a text of decimal digits; an empty text counts as zero.
void increment(std::string& digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
}

} // namespace

QString generalNumberText(double value) {
    if (!std::isfinite(value)) {
        return nonFiniteText(value);
    }
    if (value == 0) {
        return QStringLiteral("0"); // negative zero too
    }
    const RoundedDecimal decimal = roundedDecimal(value);
    QString digits = QString::fromLatin1(decimal.digits);
    while (digits.endsWith(u'0')) {
        digits.chop(1);
    }

    QString text = decimal.negative ? QStringLiteral("-") : QString();
    if (decimal.exponent >= kSignificantDigits || decimal.exponent < kSmallestPlainExponent) {
        text += digits.front();
        if (digits.size() > 1) {
            text += kDecimalSeparator + digits.mid(1);
        }
        text += u'E' + QString::number(decimal.exponent);
    } else if (decimal.exponent >= 0) {
        const qsizetype integerDigits = decimal.exponent + 1;
        if (digits.size() <= integerDigits) {
            text += digits + zeros(integerDigits - digits.size());
        } else {
            text += digits.left(integerDigits) + kDecimalSeparator + digits.mid(integerDigits);
        }
    } else {
        text += u'0' + QString(kDecimalSeparator) + zeros(-decimal.exponent - 1) + digits;
    }
    return text;
}

QString fixedNumberText(double value) {
    if (!std::isfinite(value)) {
        return nonFiniteText(value);
    }
    const RoundedDecimal decimal = roundedDecimal(value);

    // The value in hundredths: its digits down to the second decimal, rounded half up
    // on the digit that follows. A value below a thousandth keeps no digit at all.
    const int keptDigits = decimal.exponent + 1 + 2;
    std::string hundredths;
    if (keptDigits >= kSignificantDigits) {
        hundredths = decimal.digits + std::string(keptDigits - kSignificantDigits, '0');
    } else if (keptDigits >= 0) {
        hundredths = decimal.digits.substr(0, keptDigits);
        if (decimal.digits[keptDigits] >= '5') {
            increment(hundredths);
        }
    }
    const bool zero = hundredths.find_first_not_of('0') == std::string::npos;
    if (hundredths.size() < 3) {
        hundredths.insert(0, 3 - hundredths.size(), '0');
    }

    const QString digits = QString::fromLatin1(hundredths);
    QString text = decimal.negative && !zero ? QStringLiteral("-") : QString();
    text += digits.left(digits.size() - 2) + kDecimalSeparator + digits.right(2);
    return text;
}
