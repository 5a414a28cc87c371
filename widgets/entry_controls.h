#pragma once

#include "core/number_text.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QSignalBlocker>
#include <optional>

// Small builders and readers of the controls the item entry windows share.

// A text field with the object name the tests and the window's handlers find it by.
inline QLineEdit* namedLineEdit(const char* name) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    return edit;
}

// A captioned group around one control, and an optional second one beside it.
inline QGroupBox* captionedGroup(const char* name, const QString& title, QWidget* content,
                                 QWidget* extra = nullptr) {
    auto* box = new QGroupBox(title);
    box->setObjectName(name);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(6, 2, 6, 4);
    layout->addWidget(content);
    if (extra)
        layout->addWidget(extra);
    return box;
}

inline QLabel* redLabel(const QString& text) {
    auto* label = new QLabel(text);
    label->setStyleSheet("color: red");
    return label;
}

// The code of the entry a drop-down shows; 0 when it shows none.
inline int chosenKey(const QComboBox* box) {
    return box->currentIndex() >= 0 ? box->currentData().toInt() : 0;
}

// Shows the entry of a stored code; no code or an unknown one shows none.
inline void selectCode(QComboBox* box, std::optional<int> code) {
    QSignalBlocker blocker(box);
    box->setCurrentIndex(code ? box->findData(*code) : -1);
}

// Fills a drop-down with (code, text) entries.
template <class Entry> void fillCodes(QComboBox* box, const QList<Entry>& entries) {
    QSignalBlocker blocker(box);
    box->clear();
    for (const Entry& entry : entries)
        box->addItem(entry.text, entry.key);
}

// A stored weight or amount as the number fields show it; empty for none.
inline QString storedNumberText(std::optional<double> value) {
    return value ? generalNumberText(*value) : QString();
}
