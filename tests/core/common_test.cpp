/*
 * Checks the numeric, text and keyboard helpers with tables of cases, and each failing case prints
 * its input. The rounding helpers are pinned on binary edge values such as 3.001 and 2.675. The
 * parsers are pinned on the decimal comma, on blanks and on every kind of unreadable text, which
 * gives 0. SafeStrToFloat is also checked against generalNumberText, so that numbers the program
 * writes read back as the same double.
 */
#include "core/common.h"
#include "core/number_text.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

// Converts to std::string so that gtest prints both sides readably when a comparison fails.
std::string text(const QString& s) {
    return s.toStdString();
}

struct NumberCase {
    double x;
    double expected;
};

TEST(CommonTest, TruncAmount) {
    // A positive fraction above a small tolerance keeps the integer part: 2.5 gives 2 and 3.002
    // gives 3. Any other value gives the integer part minus one: a whole number, a fraction within
    // the tolerance or a negative value. So 3 gives 2, 0 gives -1 and -2.5 gives -3.
    const NumberCase cases[] = {
        {2.5, 2},
        {3, 2},
        {3.0005, 2},
        {3.002, 3},
        {0.5, 0},
        {0, -1},
        {1.0, 0},
        {1.0015, 1},
        // Stored a hair below 3.001, so within the tolerance.
        {3.001, 2},
        // Negative fractions count as none.
        {-2.5, -3},
        {-3, -4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TruncAmount(c.x), c.expected) << "x = " << c.x;
    }
}

TEST(CommonTest, RoundTo10) {
    // A units part of exactly 5 goes up, and anything below it goes down however close it is. So
    // 124.5 and 4.99 go down, while 125 and 5 go up.
    const NumberCase cases[] = {
        {123.4, 120},
        {124.6, 120},
        {124.5, 120},
        {125, 130},
        {129.6, 130},
        {4.99, 0},
        {5, 10},
        {135, 140},
        {0, 0},
        {-127, -120},
        {-125, -120},
        // The largest amounts still round exactly.
        {999'999'999'995.0, 1e12},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoundTo10(c.x), c.expected) << "x = " << c.x;
    }
}

TEST(CommonTest, RoundToMultiple) {
    // Exact multiples, zero included, stay as they are. Anything beyond a multiple moves up to a
    // higher one: 20.3 and 25 give 30 at step 10, and 0.2 gives 10.
    const struct {
        int step;
        double x;
        double expected;
    } cases[] = {
        {10, 20, 20},    {10, 20.3, 30},      {10, 25, 30},   {10, 0, 0},      {10, 0.2, 10},
        {10, 19.7, 30},  {10, 19.5, 30},      {10, 20.5, 30}, {100, 150, 200}, {100, 99.6, 200},
        {100, 200, 200}, {100, 1999.7, 2100}, {1, 2.2, 3},    {1, 3, 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoundToMultiple(c.step, c.x), c.expected) << "step " << c.step << ", x = " << c.x;
    }
}

TEST(CommonTest, RoundToFraction) {
    // A value just under a half at the kept precision goes down: 1.2349 × 100 = 123.49 and 1.23495
    // × 100 = 123.495 both give 1.23. Yet 1.235 and 2.675, which binary stores a hair low, still
    // go up. Halves go away from zero on either sign.
    const struct {
        int denominator;
        double x;
        double expected;
    } cases[] = {
        {100, 1.235, 1.24},
        {100, 0.285, 0.29},
        {100, 2.675, 2.68},
        {100, -1.235, -1.24},
        {100, 1.2349, 1.23},
        {100, 1.23495, 1.23},
        {100, 1.234, 1.23},
        {100, 12, 12},
        {100, 0.1 + 0.2, 0.3},
        {100, 1234567.891, 1234567.89},
        {10, 0.25, 0.3},
        // The thresholds themselves: above 0.499 rounds up, at −0.499 already rounds down.
        {1, 0.499, 0},
        {1, 0.4991, 1},
        {1, -0.499, -1},
        {1, -0.4989, 0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(RoundToFraction(c.denominator, c.x), c.expected)
            << "denominator " << c.denominator << ", x = " << c.x;
    }
}

TEST(CommonTest, VatAmount) {
    // The tax is amount × rate / 100 with no rounding, so 12.34 × 20 / 100 = 2.468. Only a first
    // argument of 2 gives any tax here.
    EXPECT_DOUBLE_EQ(VatAmount(2, 100, 20), 20);
    EXPECT_DOUBLE_EQ(VatAmount(2, 12.34, 20), 2.468);
    EXPECT_EQ(VatAmount(1, 100, 20), 0);
    EXPECT_EQ(VatAmount(0, 100, 20), 0);
}

TEST(CommonTest, SafeStrToFloat) {
    // Accepted are surrounding blanks (tab and newline too), a sign, a decimal comma with digits
    // missing on one side, and an exponent. Everything else gives 0, among them a point, a second
    // comma, grouping blanks, trailing letters, a bare exponent, INF, NaN and 1e400, which
    // overflows a double.
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"", 0},      {"   ", 0}, {"12", 12},         {" 1,5 ", 1.5},     {"-2,25", -2.25}, {"+3", 3},
        {",5", 0.5},  {"5,", 5},  {"1,5E-6", 1.5e-6}, {"2e3", 2000},      {"1.5", 0},       {"1,5,0", 0},
        {"1 000", 0}, {"12a", 0}, {"abc", 0},         {"-", 0},           {",", 0},         {"E5", 0},
        {"INF", 0},   {"nan", 0}, {"1e400", 0},       {"\t7,25\n", 7.25},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SafeStrToFloat(QString::fromUtf8(c.text)), c.expected) << "text \"" << c.text << '"';
    }
}

TEST(CommonTest, SafeStrToFloatReadsEveryNumberTextBack) {
    // Some of these values are written in E notation, so the exponent form must read back too. The
    // comparison is exact.
    for (double value : {0.1, 20.5, -12345.67, 123456789012345.0, 1e15, -2.5e20, 1.5e-6, 0.00001}) {
        EXPECT_EQ(SafeStrToFloat(generalNumberText(value)), value) << text(generalNumberText(value));
    }
}

TEST(CommonTest, SafeStrToInt) {
    // Leading blanks are skipped but trailing ones are not. Only ASCII decimal digits count. Both
    // int limits are read, and one past the maximum gives 0 rather than wrapping.
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"", 0},
        {"  ", 0},
        {" 12", 12},
        {"12 ", 0},
        {"1,5", 0},
        {"-7", -7},
        {"+7", 7},
        {"007", 7},
        {"- 5", 0},
        {"1e3", 0},
        {"0x1A", 0},
        {"$1A", 0},
        {"\u0663", 0}, // a digit of another script
        {"2147483647", std::numeric_limits<int>::max()},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"2147483648", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SafeStrToInt(QString::fromUtf8(c.text)), c.expected) << "text \"" << c.text << '"';
    }
}

TEST(CommonTest, NextNumber) {
    // Text that cannot be read gives 0, the same as -1 does, not 0 + 1. The value 2147483647 gives
    // 2147483648, so the step is not done in int.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"", "0"},    {"   ", "0"}, {"41", "42"}, {" 41", "42"},
        {"007", "8"}, {"-1", "0"},  {"-5", "-4"}, {"2147483647", "2147483648"},
        {"abc", "0"}, {"41 ", "0"}, {"4,1", "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(NextNumber(QString::fromUtf8(c.text))), c.expected) << "text \"" << c.text << '"';
    }
}

TEST(CommonTest, KeyFilters) {
    constexpr char16_t none = 0;
    // Each filter returns either the key or the null character, which drops it. Backspace and
    // digits pass all three filters. The decimal filter also takes the comma and turns a point
    // into a comma. The name filter takes Latin letters, Russian А to я, a blank, comma, point,
    // double quote, hyphen, slash, backslash and underscore. It drops ё, Ё, №, і, other signs, tab
    // and accented Latin.
    const struct {
        char16_t key;
        char16_t digit, decimal, name;
    } cases[] = {
        {u'\b', u'\b', u'\b', u'\b'}, {u'0', u'0', u'0', u'0'},  {u'9', u'9', u'9', u'9'},
        {u',', none, u',', u','},     {u'.', none, u',', u'.'},  {u' ', none, none, u' '},
        {u'"', none, none, u'"'},     {u'-', none, none, u'-'},  {u'/', none, none, u'/'},
        {u'\\', none, none, u'\\'},   {u'_', none, none, u'_'},  {u'A', none, none, u'A'},
        {u'z', none, none, u'z'},     {u'А', none, none, u'А'},  {u'я', none, none, u'я'},
        {u'ё', none, none, none},     {u'Ё', none, none, none},  {u'№', none, none, none},
        {u'і', none, none, none},     {u'\'', none, none, none}, {u'(', none, none, none},
        {u':', none, none, none},     {u';', none, none, none},  {u'+', none, none, none},
        {u'\t', none, none, none},    {u'é', none, none, none},
    };
    for (const auto& c : cases) {
        const QChar key(c.key);
        EXPECT_EQ(DigitKeyFilter(key).unicode(), c.digit) << "key U+" << std::hex << int(c.key);
        EXPECT_EQ(DecimalKeyFilter(key).unicode(), c.decimal) << "key U+" << std::hex << int(c.key);
        EXPECT_EQ(NameKeyFilter(key).unicode(), c.name) << "key U+" << std::hex << int(c.key);
    }
}

TEST(CommonTest, CenterText) {
    // Lines are centred in a width of 123, with the odd spare blank put in front. So length 0 gets
    // 62 + 61 blanks and length 120 gets 2 + 1.
    const struct {
        qsizetype length;
        qsizetype blanksInFront;
        qsizetype blanksBehind;
    } cases[] = {{0, 62, 61}, {113, 5, 5}, {120, 2, 1}, {122, 1, 0}, {123, 0, 0}};
    for (const auto& c : cases) {
        const QString line = QString(c.length, u'x');
        EXPECT_EQ(text(CenterText(line)),
                  text(QString(c.blanksInFront, u' ') + line + QString(c.blanksBehind, u' ')))
            << "length " << c.length;
    }
    // Blanks of the text itself are kept and counted.
    EXPECT_EQ(text(CenterText(" ab ").trimmed()), "ab");
    // A text of length 4 leaves 119 spare blanks, 60 of them in front. After those comes its own
    // leading blank, so a lands at index 61.
    EXPECT_EQ(CenterText(" ab ").indexOf(u'a'), 61);
    // Too long to centre: left as it is.
    const QString tooLong(130, u'x');
    EXPECT_EQ(CenterText(tooLong), tooLong);
}

TEST(CommonTest, UpperCaseRus) {
    // Latin and Russian letters, ё included, are raised to upper case. Digits, signs and № pass
    // unchanged.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"", ""},
        {"abc xyz ABC", "ABC XYZ ABC"},
        {"абвгдежзийклмнопрстуфхцчшщъыьэюя", "АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"},
        {"ёжик", "ЁЖИК"},
        {"№ 5, ул. Ленина", "№ 5, УЛ. ЛЕНИНА"},
        // Letters outside the Russian and Latin alphabets stay as they are.
        {"і ў є ї ґ é", "і ў є ї ґ é"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(UpperCaseRus(QString::fromUtf8(c.text))), c.expected);
    }
}

TEST(CommonTest, ReplaceChar) {
    // The second argument is the character written and the third the character replaced. Only the
    // first occurrence changes, so 1,2,3 gives 1.2,3.
    EXPECT_EQ(text(ReplaceChar("12,50", u'.', u',')), "12.50");
    EXPECT_EQ(text(ReplaceChar("1,2,3", u'.', u',')), "1.2,3");
    EXPECT_EQ(text(ReplaceChar("125", u'.', u',')), "125");
    EXPECT_EQ(text(ReplaceChar("", u'.', u',')), "");
}

} // namespace
