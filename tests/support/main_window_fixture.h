#pragma once

#include "app/keyboard.h"
#include "app/main_window.h"
#include "core/storage.h"
#include "support/scripted_messenger.h"
#include "support/test_data.h"

#include <QAction>
#include <QApplication>
#include <QTableView>
#include <QTest>
#include <functional>
#include <memory>
#include <stdexcept>

// Starts the main window over the store of a test data folder, shown and active.
inline std::unique_ptr<TForm1> startMainWindow(Storage& storage, Messenger& messenger,
                                               KeyboardLayouts& keyboard, const TestData& data) {
    auto window = std::make_unique<TForm1>(storage, messenger, keyboard,
                                           StartupOptions{data.dataPath(), data.settingsPath(), 0});
    window->show();
    QApplication::setActiveWindow(window.get());
    if (!QTest::qWaitForWindowActive(window.get()))
        throw std::runtime_error("the main window did not become active");
    return window;
}

// The main window over a fresh copy of the installation data, shown and active,
// its message boxes answered by a ScriptedMessenger.
struct MainWindowFixture {
    TestData data;
    Storage storage;
    ScriptedMessenger messenger;
    KeyboardLayouts keyboard;
    std::unique_ptr<TForm1> window;

    // prepare runs on the store before the window starts, e.g. to put lists into it.
    explicit MainWindowFixture(const std::function<void(Storage&)>& prepare = {}) {
        storage.openAll(data.dataPath());
        if (prepare)
            prepare(storage);
        window = startMainWindow(storage, messenger, keyboard, data);
    }
    QTableView* grid(int k) { return window->findChild<QTableView*>(QString("DBGrid%1").arg(k)); }
    QAction* action(const char* name) { return window->findChild<QAction*>(name); }
    void trigger(const char* name) { action(name)->trigger(); }
};
