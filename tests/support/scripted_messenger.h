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

    void information(QWidget*, const QString& text) override { shown << text; }
    void error(QWidget*, const QString& text) override { shown << text; }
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
