#include "core/errors.h"
#include "support/scripted_messenger.h"
#include "widgets/handler_guard.h"
#include "widgets/widget_messages.h"

#include <QPushButton>
#include <QTest>
#include <stdexcept>

// A handler that throws must end in a message box, never in Qt's event loop, and
// the program must go on taking events afterwards.
class HandlerGuardTest : public QObject {
    Q_OBJECT
public:
    explicit HandlerGuardTest(ScriptedMessenger& messenger) : m_messenger(messenger) {}

private slots:
    void init() { m_messenger.shown.clear(); }

    void userErrorShowsItsOwnWords() {
        const bool ran = guarded(m_messenger, nullptr, [] { throw UserError("Списка № 7 нет."); });
        QVERIFY(!ran);
        QCOMPARE(m_messenger.shown, QStringList{"Списка № 7 нет."});
        QVERIFY(guarded(m_messenger, nullptr, [] {}));
    }

    // A slot without a guard of its own: the application's guard catches what it throws.
    void unguardedSlotShowsABoxAndTheProgramGoesOn() {
        QPushButton button("Ok");
        int clicks = 0;
        connect(&button, &QPushButton::clicked, [&clicks] {
            if (++clicks == 1)
                throw std::runtime_error("disk gone");
        });
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(m_messenger.shown, QStringList{widget_messages::unexpectedError("disk gone")});
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicks, 2);
        QCOMPARE(m_messenger.shown.size(), 1);
    }

private:
    ScriptedMessenger& m_messenger;
};

int main(int argc, char** argv) {
    ScriptedMessenger messenger;
    GuardedApplication app(argc, argv, messenger);
    HandlerGuardTest test(messenger);
    return QTest::qExec(&test, argc, argv);
}

#include "handler_guard_test.moc"
