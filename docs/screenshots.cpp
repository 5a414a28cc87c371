// Makes the screenshots of the user guide from the shipped installation data and a
// sample list, so that the pictures always show the program as it is. Run by
// scripts/screenshots under xvfb-run.
//
//   tarvella-screenshots INSTALL_DATA_DIR OUTPUT_DIR

#include "app/data_location.h"
#include "app/keyboard.h"
#include "app/main_window.h"
#include "app/translations.h"
#include "core/storage.h"
#include "users/login_window.h"
#include "widgets/messenger.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace {

// Set once in main from the second argument; every picture is written into this folder as
// NAME.png.
QString outputDir;

void save(QWidget* widget, const char* name) {
    // Processes events for 150 ms first, so that pending layout and painting have finished before
    // the widget is grabbed.
    QTest::qWait(150);
    const QString file = QDir(outputDir).filePath(QString(name) + ".png");
    // A picture that cannot be written is reported on stderr, and the run goes on with the next
    // one.
    if (!widget->grab().save(file))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
}

// Runs action, which opens a modal window, photographs that window and closes it.
void saveModal(const char* name, const std::function<void()>& action,
               const std::function<void(QWidget*)>& prepare = {}) {
    // The timer is armed before action runs because opening a modal window blocks until that
    // window closes; 400 ms later the timer fires inside the modal's own event loop, photographs
    // the window and closes it, which lets action return.
    QTimer::singleShot(400, [name, prepare] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (prepare)
                prepare(modal);
            save(modal, name);
            // A dialog is rejected as if cancelled, so nothing entered in it is applied; any other
            // modal window is simply closed.
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        }
    });
    action();
}

// Answers every message box with its first button, without showing it.
class QuietMessenger : public Messenger {
public:
    // Messages go to stderr instead of a box, so the run never stops to wait for a click.
    void information(QWidget*, const QString& text) override {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
    void error(QWidget*, const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    // Both kinds of question are answered true, the same as pressing their first button.
    bool warningOkNo(QWidget*, const QString&) override { return true; }
    bool questionYesNo(QWidget*, const QString&) override { return true; }
};

void addSampleList(Storage& storage) {
    // An organisation (Mkat 2) posting registered letters within the country.
    storage.exec("INSERT INTO Dept.List (List, UNN, Date, Amount, Pr, N_po) "
                 "SELECT 1, UNN, date('now'), 0, 2, 1 FROM Spo.FIRM_N LIMIT 1");
    // Each entry holds a surname, first name, patronymic and street address for one item of the
    // sample list.
    const char* const names[][4] = {
        {"ИВАНОВ", "ИВАН", "ИВАНОВИЧ", "ул. Лесная, 5"},
        {"ПЕТРОВА", "АННА", "СЕРГЕЕВНА", "пр. Мира, 12"},
        {"СИДОРЕНКО", "ОЛЕГ", "ПАВЛОВИЧ", "ул. Садовая, 3"},
        {"КОВАЛЕВ", "ЮРИЙ", "НИКОЛАЕВИЧ", "ул. Речная, 40"},
        {"ЖУКОВА", "ЕЛЕНА", "ВИКТОРОВНА", "ул. Новая, 7"},
    };
    // Items are numbered 1 to 5 in list 1, and Mas is set to 20 * nom, so the five items get 20,
    // 40, 60, 80 and 100.
    int nom = 1;
    for (const auto& n : names) {
        storage.exec("INSERT INTO Dept.Spo (List, Nom, F_to, I_to, O_to, Ul_to, Ind, Gor_to, Mas, Summa, Pr, "
                     "N_po, Data, Uved, Otpr, Mkat) VALUES (1, ?, ?, ?, ?, ?, '220030', 'Минск', ?, 0, 2, 1, "
                     "date('now'), 0, 1, 2)",
                     {nom, n[0], n[1], n[2], n[3], 20 * nom});
        ++nom;
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName("Tarvella");
    loadQtTranslations(app);
    // A wrong argument count ends the run with exit code 2 before anything is created.
    if (argc != 3) {
        std::fprintf(stderr, "usage: tarvella-screenshots INSTALL_DATA_DIR OUTPUT_DIR\n");
        return 2;
    }
    outputDir = argv[2];
    QDir().mkpath(outputDir);
    // The data folder and the settings file both live in this temporary directory, which is
    // removed when main returns.
    QTemporaryDir dir;
    const QString data = dir.filePath("Data");
    data_location::layOut(argv[1], data, dir.filePath("tarvella.ini"));

    Storage storage;
    // The sample list must be added after openAll, because its statements use the Dept and Spo
    // aliases.
    storage.openAll(data);
    addSampleList(storage);
    QuietMessenger messenger;
    KeyboardLayouts keyboard;
    const StartupOptions options{data, dir.filePath("tarvella.ini"), 0};

    {
        // Built inside its own block, so the login window is destroyed before the main window is
        // created.
        TForm11 login(storage, messenger, keyboard, options);
        login.show();
        save(&login, "login");
    }

    TForm1 window(storage, messenger, keyboard, options);
    window.findChild<QAction*>("N4")->setVisible(true);
    window.resize(1100, 640);
    window.show();
    // Waits until the window is really active under the display, so that focus changes and grabs
    // see it as the active window.
    QApplication::setActiveWindow(&window);
    QTest::qWaitForWindowActive(&window);
    auto trigger = [&](const char* name) { window.findChild<QAction*>(name)->trigger(); };
    auto grid = [&](int k) { return window.findChild<QTableView*>(QString("DBGrid%1").arg(k)); };
    // Reactivates the window before every focus change, then calls IdleProc directly instead of
    // waiting for idle time.
    auto focus = [&](int k) {
        QApplication::setActiveWindow(&window);
        QTest::qWaitForWindowActive(&window);
        grid(k)->setFocus();
        window.IdleProc();
    };

    trigger("N3");
    focus(2);
    trigger("N26");
    focus(3);
    save(&window, "lists");
    focus(2);
    saveModal("list_header", [&] { trigger("N9"); });
    focus(3);
    saveModal("item_entry", [&] { trigger("N19"); });
    focus(2);
    saveModal(
        "print_preview", [&] { trigger("N27"); }, [](QWidget* preview) { preview->resize(900, 640); });
    trigger("N21");

    trigger("N10");
    focus(1);
    trigger("SearchAction");
    if (auto* box = window.findChild<QLineEdit*>("SearchBox")) {
        // The search text is entered and Return is sent, so the grid shows the result of that
        // search.
        box->setText("Витебск");
        QTest::keyClick(box, Qt::Key_Return);
    }
    save(&window, "post_offices_search");
    trigger("N16");

    trigger("N6");
    save(&window, "users");
    trigger("N16");
    trigger("N7");
    save(&window, "tariffs");
    // Returns 0 even when a picture failed to be written; such failures appear only on stderr.
    return 0;
}
