/*
 * Checks that a WindowMemory object, installed as the application's event filter, restores saved
 * geometry. A freshly made dialog with the same object name gets the geometry last left under the
 * same login, and the layouts of different logins stay apart. An oversized window is brought back
 * inside the screen. Each test starts from an empty settings file in a temporary directory and
 * ends with the filter removed and the file and user unset, so no remembered geometry passes from
 * one test to the next.
 */
#include "widgets/window_memory.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// A named dialog as a program start makes it: a new object each time.
std::unique_ptr<QDialog> openDialog() {
    // A new object on every call, so a matching geometry can only come from what the memory
    // restored, not from a reused widget.
    auto dialog = std::make_unique<QDialog>();
    dialog->setObjectName("SomeDialog");
    dialog->resize(300, 200);
    dialog->show();
    return dialog;
}

} // namespace

class WindowMemoryTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    WindowMemory m_memory;

private slots:
    void init() {
        QFile::remove(m_dir.filePath("windows.ini"));
        WindowMemory::setSettingsFile(m_dir.filePath("windows.ini"));
        qApp->installEventFilter(&m_memory);
    }
    void cleanup() {
        qApp->removeEventFilter(&m_memory);
        WindowMemory::setSettingsFile(QString());
        WindowMemory::setUser(QString());
    }

    void aSecondStartRestoresTheGeometryOfTheSameLoginOnly() {
        const QRect placed(40, 30, 420, 260);
        WindowMemory::setUser("operator");
        {
            auto dialog = openDialog();
            const QRect first = dialog->geometry();
            // The default 300x200 size must differ from the placed one, or the later comparison
            // would not show a restore.
            QVERIFY(first != placed);
            dialog->setGeometry(placed);
            dialog->hide();
        }
        // Another login starts with its own layout, and keeps it apart.
        WindowMemory::setUser("Оператор/2");
        QRect other;
        {
            auto dialog = openDialog();
            QVERIFY(dialog->geometry() != placed);
            dialog->setGeometry(QRect(60, 50, 350, 240));
            other = dialog->geometry();
            dialog->hide();
        }
        WindowMemory::setUser("operator");
        QCOMPARE(openDialog()->geometry(), placed);
        WindowMemory::setUser("Оператор/2");
        QCOMPARE(openDialog()->geometry(), other);
    }

    // A window left larger than the screen it opens on comes back inside it.
    void aWindowComesBackInsideASmallerScreen() {
        WindowMemory::setUser("operator");
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        {
            auto dialog = openDialog();
            // Twice the available size, e.g. 3840x2080 on a 1920x1040 area, starting 200,150 in
            // from its corner.
            dialog->setGeometry(QRect(screen.topLeft() + QPoint(200, 150), screen.size() * 2));
            dialog->hide();
        }
        auto dialog = openDialog();
        QVERIFY2(screen.contains(dialog->frameGeometry()),
                 qPrintable(QString("%1,%2 %3x%4")
                                .arg(dialog->frameGeometry().x())
                                .arg(dialog->frameGeometry().y())
                                .arg(dialog->frameGeometry().width())
                                .arg(dialog->frameGeometry().height())));
    }
};

QTEST_MAIN(WindowMemoryTest)
#include "window_memory_test.moc"
