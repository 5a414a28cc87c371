/*
 * Spells numbers in Russian words. NumberInWords spells counts below 10^12, and AmountInWords
 * spells roubles below 10^9 followed by the kopecks in digits. Both cut the value into groups of
 * three digits, spell each with groupWords of their own namespace and choose the noun's form with
 * formIndex. The count words begin with a blank and the result is trimmed, while the money words
 * end with a blank and are simply concatenated.
 */
#include "documents/words.h"

#include "core/errors.h"
#include "core/number_text.h"

#include <QStringView>
#include <array>
#include <cmath>

namespace {

using Words = std::array<QStringView, 10>;
// The three forms of a noun after a number: one, two to four, five and more.
using Forms = std::array<QStringView, 3>;

// Which of the three forms follows a number ending in these tens and ones.
int formIndex(int tens, int ones) {
    // Numbers ending in 11 to 19 take the third form whatever the ones digit, as in 12 тысяч.
    if (tens == 1) {
        return 2;
    }
    if (ones == 1) {
        return 0;
    }
    // The ones digits 2 to 4 take the second form (три тысячи); 0 and 5 to 9 take the third.
    return ones >= 2 && ones <= 4 ? 1 : 2;
}

constexpr QStringView kMinus = u"минус ";

// ---- Counts: every word but the hundreds begins with a blank. -------------------------

namespace count {

// clang-format off
constexpr Words kHundreds = {
    u"",        u"сто",      u"двести",  u"триста",    u"четыреста",
    u"пятьсот", u"шестьсот", u"семьсот", u"восемьсот", u"девятьсот",
};
constexpr Words kTens = {
    u"",           u"",            u" двадцать",  u" тридцать",    u" сорок",
    u" пятьдесят", u" шестьдесят", u" семьдесят", u" восемьдесят", u" девяносто",
};
constexpr Words kTeens = {
    u" десять",      u" одиннадцать",  u" двенадцать",  u" тринадцать",   u" четырнадцать",
    u" пятьнадцать", u" шестьнадцать", u" семьнадцать", u" восемнадцать", u" девятнадцать",
};
constexpr Words kOnes = {
    u"",      u" один",  u" два",  u" три",    u" четыре",
    u" пять", u" шесть", u" семь", u" восемь", u" девять",
};
// The thousand is feminine, so 1 and 2 become одна and две; only indexes 0 to 2 exist, which the
// ones <= 2 test keeps to.
constexpr std::array<QStringView, 3> kFeminineOnes = {u"", u" одна", u" две"};

enum Group { Units, Thousands, Millions, Milliards };
constexpr std::array<Forms, 4> kGroupNames = {{
    {u"", u"", u""},
    {u" тысяча", u" тысячи", u" тысяч"},
    {u" миллион", u" миллиона", u" миллионов"},
    {u" миллиард", u" миллиарда", u" миллиардов"},
}};
// clang-format on
constexpr double kLimit = 1e12;

// digits is 0 to 999. For example, 342 in Thousands gives "триста" + " сорок" + " две" +
// formIndex(4, 2) = 1 " тысячи".
QString groupWords(int digits, Group group) {
    const int hundreds = digits / 100;
    const int tens = digits / 10 % 10;
    const int ones = digits % 10;
    QString words;
    words += kHundreds[hundreds];
    words += kTens[tens];
    if (tens == 1) {
        words += kTeens[ones];
    } else {
        words += group == Thousands && ones <= 2 ? kFeminineOnes[ones] : kOnes[ones];
    }
    // A zero group yields an empty string with no noun, so 1 000 000 names no thousands.
    if (!words.isEmpty()) {
        words += kGroupNames[group][formIndex(tens, ones)];
    }
    return words;
}

} // namespace count

// ---- Amounts: every word ends with a blank. -------------------------------------------

namespace money {

// clang-format off
constexpr Words kHundreds = {
    u"",         u"сто ",      u"двести ",  u"триста ",    u"четыреста ",
    u"пятьсот ", u"шестьсот ", u"семьсот ", u"восемьсот ", u"девятьсот ",
};
constexpr Words kTens = {
    u"",           u"",            u"двадцать ",  u"тридцать ",    u"сорок ",
    u"пятьдесят ", u"шестьдесят ", u"семьдесят ", u"восемьдесят ", u"девяносто ",
};
constexpr Words kTeens = {
    u"десять ",     u"одиннадцать ", u"двенадцать ", u"тринадцать ",   u"четырнадцать ",
    u"пятнадцать ", u"шестнадцать ", u"семнадцать ", u"восемнадцать ", u"девятнадцать ",
};
constexpr Words kOnes = {
    u"",      u"один ",  u"два ",  u"три ",    u"четыре ",
    u"пять ", u"шесть ", u"семь ", u"восемь ", u"девять ",
};
constexpr std::array<QStringView, 3> kFeminineOnes = {u"", u"одна ", u"две "};

enum Group { Units, Thousands, Millions };
constexpr std::array<Forms, 3> kGroupNames = {{
    {u"рубль ", u"рубля ", u"рублей "},
    {u"тысяча ", u"тысячи ", u"тысяч "},
    {u"миллион ", u"миллиона ", u"миллионов "},
}};
constexpr Forms kKopecks = {u"копейка", u"копейки", u"копеек"};
// clang-format on
constexpr double kLimit = 1e9;

QString groupWords(int digits, Group group) {
    const int hundreds = digits / 100;
    const int tens = digits / 10 % 10;
    const int ones = digits % 10;
    QString words;
    words += kHundreds[hundreds];
    if (tens == 1) {
        words += kTeens[ones];
    } else {
        words += kTens[tens];
        words += group == Thousands && ones <= 2 ? kFeminineOnes[ones] : kOnes[ones];
    }
    // The roubles are named even when the units group is zero (1 000 000 рублей);
    // an empty thousands group is not named at all.
    if (digits != 0 || group == Units) {
        words += kGroupNames[group][formIndex(tens, ones)];
    }
    return words;
}

} // namespace money

} // namespace

QString NumberInWords(double value) {
    using namespace count;
    const double magnitude = std::abs(value);
    // Written as a negated comparison so that NaN is refused too.
    if (!(magnitude < kLimit)) {
        throw UserError(
            QStringLiteral("Число %1 слишком велико для записи прописью.").arg(generalNumberText(value)));
    }
    // The fraction is dropped, so 12.9 is spelled as twelve. 0, or any magnitude below 1, gives an
    // empty string without a minus.
    const auto whole = static_cast<qint64>(magnitude);
    QString words;
    // The loop starts at the milliards and divides by 1000 for each group, so 1 234 567 890 yields
    // 1, 234, 567 and 890.
    qint64 groupSize = 1'000'000'000;
    for (Group group : {Milliards, Millions, Thousands, Units}) {
        words = (words + u' ' + groupWords(int(whole / groupSize % 1000), group)).trimmed();
        groupSize /= 1000;
    }
    if (value < 0 && !words.isEmpty()) {
        words.prepend(kMinus);
    }
    return words;
}

QString AmountInWords(double amount) {
    using namespace money;
    const double magnitude = std::abs(amount);
    double roubles = std::trunc(magnitude);
    double kopecks = std::nearbyint((magnitude - roubles) * 100); // halves to even
    // Rounding can carry into the roubles: 2.999 gives 99.9, which rounds to 100 kopecks and
    // becomes 3 roubles 00. The limit is tested after this carry.
    if (kopecks == 100) {
        roubles += 1;
        kopecks = 0;
    }
    if (!(roubles < kLimit)) {
        throw UserError(
            QStringLiteral("Сумма %1 слишком велика для записи прописью.").arg(generalNumberText(amount)));
    }

    const int wholeRoubles = int(roubles);
    QString words;
    // Groups are spelled from the highest one that holds a value; no words at all
    // for less than a rouble.
    if (wholeRoubles >= 1'000'000) {
        // For 2 001 000 this gives "два миллиона одна тысяча рублей 00 копеек": the zero units
        // group still adds рублей.
        words += groupWords(wholeRoubles / 1'000'000, Millions);
    }
    if (wholeRoubles >= 1000) {
        words += groupWords(wholeRoubles % 1'000'000 / 1000, Thousands);
    }
    // Below one rouble no rouble words are written, so 0.05 gives "05 копеек".
    if (wholeRoubles > 0) {
        words += groupWords(wholeRoubles % 1000, Units);
    }

    const int wholeKopecks = int(kopecks);
    words += QStringLiteral("%1 ").arg(wholeKopecks, 2, 10, QChar(u'0'));
    // The form follows the kopecks' last two digits: 21 gives копейка and 12 gives копеек.
    words += kKopecks[formIndex(wholeKopecks / 10, wholeKopecks % 10)];
    // An amount that rounds to 0 roubles 00 kopecks, such as -0.004, gets no minus.
    if (amount < 0 && (wholeRoubles > 0 || wholeKopecks > 0)) {
        words.prepend(kMinus);
    }
    return words;
}
