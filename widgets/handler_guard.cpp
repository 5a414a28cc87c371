/*
 * Runs handlers so that no exception escapes: guarded catches UserError, then other standard
 * exceptions, then anything else, shows each in an error box, and GuardedApplication wraps every
 * event delivery in it.
 */
#include "widgets/handler_guard.h"

#include "core/errors.h"
#include "widgets/messenger.h"
#include "widgets/widget_messages.h"

#include <exception>

bool guarded(Messenger& messenger, QWidget* parent, const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const UserError& e) {
        messenger.error(parent, e.message());
    } catch (const std::exception& e) {
        messenger.error(parent, widget_messages::unexpectedError(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        messenger.error(parent, widget_messages::unexpectedError(QString()));
    }
    return false;
}

GuardedApplication::GuardedApplication(int& argc, char** argv, Messenger& messenger)
    : QApplication(argc, argv), m_messenger(messenger) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    // Stays false when the handler throws, so an event whose delivery failed counts as not
    // handled.
    bool handled = false;
    guarded(m_messenger, activeWindow(), [&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
