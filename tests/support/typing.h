#pragma once

#include <QTest>
#include <QWidget>

// Types text into a widget key by key, as a person would. QTest::keyClicks cannot
// send Cyrillic characters, so each character goes as a key event with its text.
inline void typeText(QWidget* widget, const QString& text) {
    for (QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}
