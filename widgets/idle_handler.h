#pragma once

#include <functional>
#include <utility>

// The application's idle handler: the step that runs whenever the program is idle, the main window's idle
// refresh unless a window has put its own step in. A modal window that wants the idle time for itself
// installs its step while it is up and gives the idle time back when it closes; the main window's
// status-bar clock is offered to such steps.
class IdleHandler {
public:
    IdleHandler(std::function<void()> standard, std::function<void()> clock)
        : m_standard(std::move(standard)), m_clock(std::move(clock)) {}

    void run() const { (m_step ? m_step : m_standard)(); }
    void install(std::function<void()> step) { m_step = std::move(step); }
    void restore() { m_step = nullptr; }
    bool isStandard() const { return !m_step; }
    // Writes the current date and time into the main window's status bar.
    void showClock() const { m_clock(); }

private:
    std::function<void()> m_standard;
    std::function<void()> m_clock;
    std::function<void()> m_step;
};
