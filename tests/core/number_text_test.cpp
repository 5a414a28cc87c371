/*
 * Pins the exact text that generalNumberText and fixedNumberText give, with a decimal comma. The
 * cases cover ordinary values, binary rounding edges, NaN and the infinities.
 */
#include "core/number_text.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct TextCase {
    double value;
    const char* expected;
};

TEST(NumberTextTest, General) {
    // At most 15 significant digits are kept, so 1/3 stops after 15 and 999999999999999.9 becomes
    // 1E15. E notation starts at 10^15 and below 10^-5: 0,00001 stays plain while 2,3E-6 does not.
    // Negative zero prints as 0.
    const TextCase cases[] = {
        {20, "20"},
        {20.5, "20,5"},
        {12345, "12345"},
        {0.1, "0,1"},
        {0.1 + 0.2, "0,3"},
        {12.999999999999998, "13"},
        {-12345.67, "-12345,67"},
        {0, "0"},
        {-0.0, "0"},
        {1.0 / 3, "0,333333333333333"},
        {2.0 / 3, "0,666666666666667"},
        {100, "100"},
        {1e14, "100000000000000"},
        {999999999999999, "999999999999999"},
        {1e15, "1E15"},
        {999999999999999.9, "1E15"}, // 15 digits round it up to 10^15
        {-1234567890123456789.0, "-1,23456789012346E18"},
        {0.00001, "0,00001"},
        {9.999999999999999e-6, "0,00001"},
        {0.0000123, "0,0000123"},
        {0.0000023, "2,3E-6"},
        {-1.5e-7, "-1,5E-7"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {kInfinity, "INF"},
        {-kInfinity, "-INF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(generalNumberText(c.value).toStdString(), c.expected) << "value " << c.value;
    }
}

TEST(NumberTextTest, Fixed) {
    // Always two decimals and never E notation, even at 1e20. A negative value that rounds to
    // zero, such as -0.004, prints 0,00 with no minus sign.
    const TextCase cases[] = {
        {0, "0,00"},
        {-0.0, "0,00"},
        {12.5, "12,50"},
        {-3.75, "-3,75"},
        {0.1 + 0.2, "0,30"},
        {12.999999999999998, "13,00"},
        // Halves of a kopeck go up, also where the binary value lies a hair below.
        {1.005, "1,01"},
        {2.675, "2,68"},
        {0.125, "0,13"},
        {0.005, "0,01"},
        {-0.005, "-0,01"},
        {9.995, "10,00"},
        {999.995, "1000,00"},
        {0.004, "0,00"},
        {-0.004, "0,00"},
        {0.0005, "0,00"},
        {1e-300, "0,00"},
        {1234567.891, "1234567,89"},
        {123456789012.345, "123456789012,35"},
        {1e20, "100000000000000000000,00"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {-kInfinity, "-INF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fixedNumberText(c.value).toStdString(), c.expected) << "value " << c.value;
    }
}

} // namespace
