#pragma once

#include "widgets/wait_cursor.h"

#include <QProgressDialog>

// Long work of a window behind a window-modal progress window with «Прервать»: it
// shows up once the work has taken half a second, and the busy cursor shows
// meanwhile. The progress window lets events through, so the window that runs the
// work keeps its own commands from starting a second one.
class ProgressWindow {
public:
    ProgressWindow(QWidget* parent, const QString& label,
                   const QString& objectName = QStringLiteral("progress"));

    // Tells how far the work is: done of total. False once the operator has stopped it.
    bool advance(qint64 done, qint64 total);

private:
    WaitCursor m_busy;
    QProgressDialog m_dialog;
};
