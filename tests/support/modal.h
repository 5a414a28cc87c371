#pragma once

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <functional>

// Runs action, which opens a modal dialog, and runs steps on that dialog once it
// is up and active, as a person would work in it. A dialog the steps leave open is
// cancelled, and a dialog that never appears fails the test, so that a failing
// step never hangs the test.
inline void whileModal(const std::function<void(QDialog*)>& steps, const std::function<void()>& action) {
    bool seen = false;
    QTimer timer;
    timer.setInterval(20);
    int ticks = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (++ticks > 250) {
                timer.stop();
                QFAIL("no modal dialog appeared");
            }
            return;
        }
        timer.stop();
        seen = true;
        QApplication::setActiveWindow(dialog);
        if (!QTest::qWaitForWindowActive(dialog))
            QFAIL("the modal dialog did not become active");
        else
            steps(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    timer.start();
    action();
    QVERIFY(seen);
}
