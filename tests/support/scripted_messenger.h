#pragma once

#include "widgets/messenger.h"

#include <QStringList>
#include <deque>
#include <stdexcept>

// Answers the program's message boxes from a script and records every text shown.
// A question without a scripted answer fails the test instead of hanging it.
class ScriptedMessenger : public Messenger {
public:
    QStringList shown;
    std::deque<bool> answers;
    // Whether information and error boxes also open for real, for tests of what the focus does around them.
    bool realBoxes = false;

    void information(QWidget* parent, const QString& text) override {
        shown << text;
        if (realBoxes)
            Messenger::information(parent, text);
    }
    void error(QWidget* parent, const QString& text) override {
        shown << text;
        if (realBoxes)
            Messenger::error(parent, text);
    }
    bool warningOkNo(QWidget*, const QString& text) override { return answer(text); }
    bool questionYesNo(QWidget*, const QString& text) override { return answer(text); }

private:
    bool answer(const QString& text) {
        shown << text;
        if (answers.empty())
            throw std::logic_error("unexpected question: " + text.toStdString());
        bool a = answers.front();
        answers.pop_front();
        return a;
    }
};
