/*
 * Drives the real Qt windows for building a list from the client base. The fixture opens the
 * header dialog TForm6 in adding mode for list 7 over a tariff store with five clients, and sets
 * its first two drop-downs. Pressing BitBtn3 opens the modal TForm3, in which each test runs its
 * steps through whileModal. The tests move clients between the offer grid DBGrid1 and the staged
 * grid DBGrid2 with SB4, SB3 and SB2, save with BitBtn2 or cancel with BitBtn1, and check the
 * file-lock refusal and the pricing afterwards.
 */
#include "core/codes.h"
#include "core/file_lock.h"
#include "core/session.h"
#include "lists/client_list_data.h"
#include "lists/client_list_window.h"
#include "lists/list_commands.h"
#include "lists/list_header_dialog.h"
#include "lists/list_messages.h"
#include "lists/lists_window_helpers.h"
#include "support/scripted_messenger.h"
#include "tariffs/list_recalculation.h"
#include "tariffs/tariff_store.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <memory>

namespace {

// The list header dialog over the small tariff set and a client base of four
// clients at home (the second a VIP) and one in the CIS.
struct Fixture {
    TariffStore store;
    // A reference into store, declared after it, so the store exists before the alias is bound;
    // the helpers and the dialog share one storage.
    Storage& storage = store.storage;
    Session session;
    ScriptedMessenger messenger;
    std::unique_ptr<TForm6> dialog;

    Fixture() {
        prepareClientListData(storage);
        addClient(storage, {.surname = "АНДРЕЕВ"});
        addClient(storage, {.surname = "БЕЛОВ", .vip = 1});
        addClient(storage, {.surname = "ВОЛКОВ"});
        addClient(storage, {.surname = "ГУСЕВ"});
        addClient(storage, {.surname = "ЖУКОВ", .direction = 2});
        // The data path must be set before the dialog is built, since the claim file lives under
        // it.
        session.DataPath = store.data.dataPath();
        dialog = std::make_unique<TForm6>(storage, session, messenger);
        session.ListMode = codes::kAdding;
        dialog->prepareNewList("7", 0);
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        // Activation is waited for because the tests check which widget holds focus; construction
        // throws when it fails.
        if (!QTest::qWaitForWindowActive(dialog.get()))
            throw std::runtime_error("the dialog did not become active");
        choose(dialog->findChild<QComboBox*>("LEdit1"), 1);
        choose(dialog->findChild<QComboBox*>("LEdit2"), 1);
    }
    // Presses "Список" and works in the window that opens; false when none opened.
    bool inClientList(const std::function<void(TForm3&)>& steps) {
        // A disabled button means no window can open, which callers turn into a failed QVERIFY.
        auto* button = dialog->findChild<QPushButton*>("BitBtn3");
        if (!button->isEnabled())
            return false;
        // whileModal performs the click, then runs the steps inside the TForm3 that opens.
        return whileModal<TForm3>([&] { QTest::mouseClick(button, Qt::LeftButton); }, steps);
    }
    int count(const char* table) {
        return storage.scalar(QString("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    }
};

// Throws instead of returning null, so a misnamed control fails at once with its name.
template <typename T> T* control(QWidget* window, const char* name) {
    T* c = window->findChild<T*>(name);
    if (!c)
        throw std::runtime_error(std::string("no control ") + name);
    return c;
}

void click(QWidget* window, const char* button) {
    QTest::mouseClick(control<QPushButton>(window, button), Qt::LeftButton);
}

// The texts of a grid's column with this caption.
QStringList column(QWidget* window, const char* grid, const QString& caption) {
    // When no column has the caption, c stops at columnCount and every row yields an empty text.
    QAbstractItemModel* model = control<QTableView>(window, grid)->model();
    int c = 0;
    while (c < model->columnCount() && model->headerData(c, Qt::Horizontal).toString() != caption)
        ++c;
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, c).data().toString();
    return texts;
}

void clickRow(QWidget* window, const char* grid, int row, Qt::KeyboardModifiers modifiers = {}) {
    auto* view = control<QTableView>(window, grid);
    // Clicks the centre of the row's cell in column 2; with Ctrl the row is added to the
    // selection.
    const QRect cell = view->visualRect(view->model()->index(row, 2));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, cell.center());
}

} // namespace

class ClientListWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { quietDropDownWarnings(); }

    void choosesSomeAllAndBackSavesAndTheListIsPricedAfterwards() {
        Fixture f;
        QVERIFY(f.inClientList([&](TForm3& w) {
            QCOMPARE(w.windowTitle(), "Создание списка ПО");
            QCOMPARE(w.size(), QSize(795, 600));
            // The check box is offered only when the tariff has a surcharge for it.
            QVERIFY(control<QCheckBox>(&w, "CheckBox1")->isEnabled()); // the tariff has a fragile surcharge
            QCOMPARE(control<QLineEdit>(&w, "Edit1")->text(), "1");
            QCOMPARE(column(&w, "DBGrid1", "Фамилия"), QStringList({"АНДРЕЕВ", "БЕЛОВ", "ВОЛКОВ", "ГУСЕВ"}));
            QCOMPARE(f.count("Dept.List"), 1); // the header is stored before any client is chosen

            // The weight is asked for first.
            click(&w, "SB4");
            // Pressing SB4 without a weight shows only the missing-weight message and moves focus
            // to the weight field.
            QCOMPARE(f.messenger.shown, QStringList{list_messages::kWeightMissing});
            QCOMPARE(QApplication::focusWidget()->objectName(), "Edit2");
            typeText(control<QLineEdit>(&w, "Edit2"), "45");
            choose(control<QComboBox>(&w, "LEdit3"), 1);

            // Two clients chosen together, then one taken back.
            clickRow(&w, "DBGrid1", 0);
            clickRow(&w, "DBGrid1", 2, Qt::ControlModifier);
            click(&w, "SB4");
            QCOMPARE(column(&w, "DBGrid1", "Фамилия"), QStringList({"БЕЛОВ", "ГУСЕВ"}));
            QCOMPARE(column(&w, "DBGrid2", "Фамилия"), QStringList({"АНДРЕЕВ", "ВОЛКОВ"}));
            QCOMPARE(column(&w, "DBGrid2", "Номер ПО"), QStringList({"1", "2"}));
            QCOMPARE(control<QLineEdit>(&w, "Edit1")->text(), "3");
            // Taking back item 1 leaves item 2, so the next number stays 3, one above the largest
            // left.
            clickRow(&w, "DBGrid2", 0);
            click(&w, "SB2");
            QCOMPARE(column(&w, "DBGrid1", "Фамилия"), QStringList({"АНДРЕЕВ", "БЕЛОВ", "ГУСЕВ"}));
            // No number repeats: the next follows the largest left.
            QCOMPARE(control<QLineEdit>(&w, "Edit1")->text(), "3");

            // All the rest, by surname.
            control<QRadioButton>(&w, "RB2")->click();
            click(&w, "SB3");
            QVERIFY(column(&w, "DBGrid1", "Фамилия").isEmpty());
            QCOMPARE(column(&w, "DBGrid2", "Фамилия"), QStringList({"ВОЛКОВ", "АНДРЕЕВ", "БЕЛОВ", "ГУСЕВ"}));
            QCOMPARE(column(&w, "DBGrid2", "Номер ПО"), QStringList({"2", "3", "4", "5"}));
            // The VIP client's item takes Uved 5, the others 1.
            QCOMPARE(column(&w, "DBGrid2", "Uved"), QStringList({"1", "1", "5", "1"}));
            QCOMPARE(control<QLineEdit>(&w, "Edit1")->text(), "6");
            QCOMPARE(f.count("Dept.Spo"), 0); // nothing reaches the list before "Сохранить"

            // Saving closes this window and the header dialog behind it.
            click(&w, "BitBtn2");
            QVERIFY(!w.isVisible());
        }));
        QVERIFY(!f.dialog->isVisible());
        // Saving showed no message beyond the one from the missing weight.
        QCOMPARE(f.messenger.shown, QStringList{list_messages::kWeightMissing});
        const qint64 list = f.dialog->storedList();
        QVERIFY(list >= 0);
        // The four items are stored but carry no price until the list is recalculated.
        QCOMPARE(f.store.items(7).size(), size_t(4));
        QCOMPARE(f.store.amount(7), 0.0);

        // Priced by the list recalculation: (1.85 x 0.8 + notice 0.51) + VAT 20 % = 2.39 for each
        // client, (1.48 + the VIP notice 0.24) + VAT = 2.06 for the VIP.
        recalculateList(f.storage, f.session, list);
        const auto items = f.store.items(7);
        const double expected[] = {2.39, 2.39, 2.06, 2.39};
        for (int k = 0; k < 4; ++k) {
            // The pairs come in the staged order, the VIP's item third, with their first members
            // running from 1 to 4.
            QCOMPARE(items[size_t(k)].first, k + 1);
            QCOMPARE(items[size_t(k)].second, expected[k]);
        }
        QCOMPARE(f.store.amount(7), 9.23);
    }

    void refusesWhatItCannotDoAndLeavesNothingHalfMade_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("no client left for one") << "one";
        QTest::newRow("no client left for all") << "all";
        QTest::newRow("nothing chosen to take back") << "back";
    }
    void refusesWhatItCannotDoAndLeavesNothingHalfMade() {
        QFETCH(QString, what);
        Fixture f;
        QVERIFY(f.inClientList([&](TForm3& w) {
            typeText(control<QLineEdit>(&w, "Edit2"), "20");
            // Nothing is staged, so pressing SB2 and then SB1 must leave all four clients offered.
            if (what == "back") {
                click(&w, "SB2");
                click(&w, "SB1");
                QCOMPARE(column(&w, "DBGrid1", "Фамилия").size(), 4);
            } else {
                // SB3 stages all four; a second SB4 shows kNoClients, while a second SB3 shows no
                // message at all.
                click(&w, "SB3");
                click(&w, what == "one" ? "SB4" : "SB3");
                QCOMPARE(column(&w, "DBGrid2", "Фамилия").size(), 4);
                QCOMPARE(f.messenger.shown,
                         what == "one" ? QStringList{list_messages::kNoClients} : QStringList());
            }
            // Escape does not end the window; "Отмена" drops the list and the chosen clients.
            QTest::keyClick(&w, Qt::Key_Escape);
            QVERIFY(w.isVisible());
            click(&w, "BitBtn1");
        }));
        QVERIFY(!f.dialog->isVisible());
        // After "Отмена" no list is stored, and the header, staging and item tables are all empty.
        QCOMPARE(f.dialog->storedList(), -1);
        QCOMPARE(f.count("Dept.List"), 0);
        QCOMPARE(f.count("Dept.Temp"), 0);
        QCOMPARE(f.count("Dept.Spo"), 0);
    }

    void aSecondListCreationOnTheSameDataIsRefused() {
        Fixture f;
        // The lock is taken as another creation would hold it; pressing BitBtn3 must show a single
        // refusal, keep the dialog open and enabled, and store no header.
        FileLock::Attempt elsewhere = FileLock::tryTake(QDir(f.session.DataPath).filePath("work/Temp.lock"));
        QVERIFY(elsewhere.lock);
        QTest::mouseClick(f.dialog->findChild<QPushButton*>("BitBtn3"), Qt::LeftButton);
        QCOMPARE(f.messenger.shown.size(), 1);
        QVERIFY(f.messenger.shown.first().startsWith("Список из базы клиентов уже составляется"));
        QVERIFY(f.dialog->isVisible());
        QVERIFY(f.dialog->findChild<QPushButton*>("BitBtn1")->isEnabled());
        QCOMPARE(f.count("Dept.List"), 0);

        // Once the other creation has ended, the list can be made.
        elsewhere.lock.reset();
        QVERIFY(f.inClientList([&](TForm3& w) { click(&w, "BitBtn2"); }));
        QCOMPARE(f.count("Dept.List"), 1);
    }
};

QTEST_MAIN(ClientListWindowTest)
#include "client_list_window_test.moc"
