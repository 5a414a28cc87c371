#pragma once

#include <QString>

// Numbers spelled out in Russian words for printed documents. The two functions
// keep their own word tables and spacing on purpose: each text, irregular forms
// included, is exactly what the printed documents show.

// A count in words without a unit: 1 → "один", 1500 → "одна тысяча пятьсот".
// The fraction of value is dropped and 0 gives an empty text. Thousands take the
// feminine "одна", "две". Two quirks of the printed form are kept on purpose: the
// teens 15 to 17 are "пятьнадцать", "шестьнадцать", "семьнадцать", and a group of
// three digits without hundreds that follows another group is joined with two
// blanks (1021 → "одна тысяча  двадцать один"). A negative value is preceded by
// "минус". Counts up to 999 999 999 999 are spelled; larger ones, which this table
// of words cannot name, throw UserError rather than print a wrong count.
QString NumberInWords(double value);

// A money amount as roubles in words and kopecks in two digits:
// 1234.56 → "одна тысяча двести тридцать четыре рубля 56 копеек", 12 → "двенадцать
// рублей 00 копеек", 0.01 → "01 копейка" (no rouble words for less than a rouble).
// The kopecks are rounded to whole ones, an exact half to the even neighbour; a
// fraction that rounds to 100 kopecks makes one more rouble (1.999 → "два рубля 00
// копеек"), so the words never disagree with the amount printed in figures. A
// negative amount is preceded by "минус". Amounts below 1 000 000 000 roubles are
// spelled; larger ones throw UserError rather than print a wrong amount.
QString AmountInWords(double amount);
