#pragma once

#include <QChar>
#include <QString>

// The texts in which the program writes numbers on printouts, in the registry and
// in the archive. Both forms first round the value to 15 significant digits, so
// that the representation error of binary fractions never shows: 0.1 + 0.2 is
// written 0,3 and 1.005 counts as the 1,005 it was meant to be.

// The decimal separator of every number text the program writes or reads.
constexpr QChar kDecimalSeparator = u',';

// The shortest text of value with at most 15 significant digits: 20, 20,5, 0,1,
// -12345,67. Zero, negative zero included, is "0". Values of 10^15 and more, and
// values below 0,00001, are written with a decimal exponent: 1E15, 1,5E-6. Values
// that are not finite are "NAN", "INF" and "-INF".
QString generalNumberText(double value);

// value with exactly two decimals and no thousands separator: 0,00, 12,50,
// -3,75, 100000000000000000000,00. Halves of a kopeck go away from zero, judged on
// the value's 15-digit text (1.005 → 1,01). A value that rounds to zero is 0,00,
// never -0,00. Values that are not finite are written as by generalNumberText.
QString fixedNumberText(double value);
