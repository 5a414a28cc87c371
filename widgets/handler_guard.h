#pragma once

#include <QApplication>
#include <functional>

class Messenger;
class QWidget;

// Runs one window handler or idle step. A UserError is shown in the messenger's
// error box with its own words; any other exception in an error box saying the
// action was broken off. Nothing crosses into Qt's event loop. True when the
// handler ran to its end.
bool guarded(Messenger& messenger, QWidget* parent, const std::function<void()>& handler);

// The application object: every event is delivered under the guard, so that a
// handler without a guard of its own still cannot throw into the event loop.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv, Messenger& messenger);
    bool notify(QObject* receiver, QEvent* event) override;

private:
    Messenger& m_messenger;
};
