#pragma once

#include <QString>

class QWidget;

// Every message box of the program goes through here, so that the texts stay in
// one place and tests can answer the boxes.
class Messenger {
public:
    virtual ~Messenger() = default;
    virtual void information(QWidget* parent, const QString& text);
    virtual void error(QWidget* parent, const QString& text);
    // A warning with the buttons OK and No; true for OK.
    virtual bool warningOkNo(QWidget* parent, const QString& text);
    // A confirmation with the buttons Yes and No; true for Yes.
    virtual bool questionYesNo(QWidget* parent, const QString& text);
};
