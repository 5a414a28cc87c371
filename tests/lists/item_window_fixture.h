#pragma once

#include "core/session.h"
#include "core/storage.h"
#include "lists/item_record.h"
#include "lists/list_commands.h"
#include "lists/list_messages.h"
#include "lists/lists_window_helpers.h"
#include "support/scripted_messenger.h"
#include "support/test_data.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

// An item entry window (Window) over a fresh copy of the installation data with the list stored, and the
// operator's ways of driving it. arrange runs on the store before the organisation's switches are read.
template <class Window> struct ItemWindowFixture {
    TestData data;
    Storage storage;
    Session session;
    ScriptedMessenger messenger;
    ListHeader header;
    std::unique_ptr<Window> window;

    explicit ItemWindowFixture(const ListHeader& listHeader,
                               const std::function<void(Storage&)>& arrange = {})
        : header(listHeader) {
        storage.openAll(data.dataPath());
        if (arrange)
            arrange(storage);
        loadOrganisationSettings(storage, session);
        createList(storage, header);
        window = std::make_unique<Window>(storage, session, messenger);
    }
    // Puts a new item of the list on the window, as the list commands do.
    void prepareNew() {
        Tdog(session, header.Dog);
        window->prepare(newItemRecord(storage, session, header), header, list_messages::kNewItemCaption);
    }
    void prepareStored(qint64 id) {
        window->prepare(loadItemRecord(storage, id), header, list_messages::kEditItemCaption);
    }
    void show() {
        window->show();
        QApplication::setActiveWindow(window.get());
        if (!QTest::qWaitForWindowActive(window.get()))
            throw std::runtime_error("the window did not become active");
    }
    template <typename T = QLineEdit> T* control(const char* name) {
        T* c = window->template findChild<T*>(name);
        if (!c)
            throw std::runtime_error(std::string("no control ") + name);
        return c;
    }
    // Clicks into a field and types, as the operator does.
    void type(const char* field, const QString& text) {
        control(field)->setFocus();
        typeText(control(field), text);
    }
    void key(const char* field, Qt::Key key) { QTest::keyClick(control(field), key); }
    // Leaves a field with Tab and lets the focus settle.
    void leave(const char* field) {
        key(field, Qt::Key_Tab);
        QTest::qWait(5);
    }
    void click(const char* button) { QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton); }
    QString text(const char* field) { return control(field)->text(); }
    QString selected(const char* field) { return control(field)->selectedText(); }
    bool enabled(const char* name) { return control<QWidget>(name)->isEnabled(); }
    // The control that has the focus in the window.
    QString focused() { return window->focusWidget() ? window->focusWidget()->objectName() : QString(); }

    int items() { return storage.scalar("SELECT COUNT(*) FROM Dept.Spo").toInt(); }
    QVariantMap item(int nom) {
        const qint64 id = storage.scalar("SELECT I_nom FROM Dept.Spo WHERE Nom = ?", {nom}).toLongLong();
        return loadItemRecord(storage, id).values();
    }
};
