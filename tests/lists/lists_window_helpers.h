#pragma once

#include "support/modal.h"
#include "support/typing.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTimer>
#include <functional>

// The offscreen platform warns each time a drop-down list opens that it cannot
// raise the list or grab the keyboard; those warnings say nothing about the test.
inline void quietDropDownWarnings() {
    static const QtMessageHandler next =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            if (!message.startsWith("This plugin does not support"))
                next(type, context, message);
        });
}

// Chooses the entry with the key from a drop-down list the way the operator does:
// opens it, moves to the entry and confirms with Enter.
inline void choose(QComboBox* box, int key) {
    int index = box->findData(key);
    QVERIFY2(index >= 0, qPrintable(QString("no entry %1 in %2").arg(key).arg(box->objectName())));
    box->showPopup();
    QAbstractItemView* view = box->view();
    view->setCurrentIndex(view->model()->index(index, box->modelColumn()));
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(box->currentIndex(), index);
}

// Runs open, which shows a modal dialog of type T, and hands the dialog to drive
// once it is on screen; false when no such dialog came up.
template <typename T>
bool whileModal(const std::function<void()>& open, const std::function<void(T&)>& drive) {
    bool driven = false;
    whileModal(
        [&](QDialog* dialog) {
            if (auto* t = qobject_cast<T*>(dialog)) {
                driven = true;
                drive(*t);
            }
        },
        open);
    return driven;
}
