/*
 * Checks that the configured layouts are read from the third NUL-separated field of an XKB
 * rules-names value, split at commas, and that a layout identifier maps to the index of its group
 * among them, or -1 when it has none.
 */
#include "app/keyboard.h"

#include <gtest/gtest.h>

TEST(KeyboardLayouts, TheRussianGroupIsChosenFromTheConfiguredLayouts) {
    using namespace Qt::StringLiterals;
    const struct {
        QByteArray rulesNames;
        QStringList layouts;
        int russian, english;
    } cases[] = {
        {"evdev\0pc105\0us,ru\0,\0grp:alt_shift_toggle\0"_ba, {"us", "ru"}, 1, 0},
        {"evdev\0pc105\0ru,us\0\0\0"_ba, {"ru", "us"}, 0, 1},
        {"evdev\0pc105\0de,ru,us\0,,\0\0"_ba, {"de", "ru", "us"}, 1, 2},
        {"evdev\0pc105\0us\0\0\0"_ba, {"us"}, -1, 0}, // no Russian layout: nothing to switch to
        {"evdev\0pc105\0by\0\0\0"_ba, {"by"}, -1, -1},
        {""_ba, {}, -1, -1}, // no XKB description at all
    };
    for (const auto& c : cases) {
        const QStringList layouts = configuredLayouts(c.rulesNames);
        EXPECT_EQ(layouts, c.layouts) << c.rulesNames.toStdString();
        EXPECT_EQ(layoutGroup(layouts, "00000419"), c.russian) << c.rulesNames.toStdString();
        EXPECT_EQ(layoutGroup(layouts, "00000409"), c.english) << c.rulesNames.toStdString();
        // The third identifier has no group in any of the cases, so it yields -1 every time.
        EXPECT_EQ(layoutGroup(layouts, "00000422"), -1);
    }
}
