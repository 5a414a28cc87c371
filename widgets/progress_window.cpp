/*
 * Sets the dialog's range, then its value, on each advance and reports whether Stop was pressed.
 */
#include "widgets/progress_window.h"

#include "widgets/widget_messages.h"

ProgressWindow::ProgressWindow(QWidget* parent, const QString& label, const QString& objectName)
    : m_dialog(label, widget_messages::kStop, 0, 0, parent) {
    m_dialog.setObjectName(objectName);
    m_dialog.setWindowModality(Qt::WindowModal);
    m_dialog.setMinimumDuration(500);
}

bool ProgressWindow::advance(qint64 done, qint64 total) {
    m_dialog.setMaximum(int(total));
    m_dialog.setValue(int(done));
    return !m_dialog.wasCanceled();
}
