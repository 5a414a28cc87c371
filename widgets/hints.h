#pragma once

#include <QString>
#include <QWidget>

// A hint written as "short|long": the short part is the tooltip, the long part
// goes to the status bar of the main window.
inline void setHint(QWidget* widget, const QString& hint) {
    widget->setToolTip(hint.section('|', 0, 0));
    widget->setStatusTip(hint.section('|', 1));
}
