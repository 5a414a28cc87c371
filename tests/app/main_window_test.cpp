/*
 * Drives the main window through its menu actions on the test data. It checks which grids are
 * visible, their column captions, the session values set for the current list and the entries
 * offered in the popup menu. A scripted messenger answers the questions and records what was
 * shown. IdleProc is called wherever a check depends on the state it refreshes.
 */
#include "support/main_window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <memory>

namespace {

struct Fixture : MainWindowFixture {
    using MainWindowFixture::MainWindowFixture;
    // Collects the header texts of the visible columns only, in column order.
    QStringList captions(int k) {
        QStringList out;
        auto* model = grid(k)->model();
        for (int c = 0; c < model->columnCount(); ++c)
            if (!grid(k)->isColumnHidden(c))
                out << model->headerData(c, Qt::Horizontal).toString();
        return out;
    }
    // The entries of a popup menu that are offered, in menu order.
    QStringList offered(const char* menu) {
        QStringList out;
        for (QAction* a : window->findChild<QMenu*>(menu)->actions())
            if (a->isVisible())
                out << a->text();
        return out;
    }
};

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void endingAsksFirstInBothWays() {
        Fixture f;
        QSignalSpy ended(f.window.get(), &TForm1::endProgram);
        // Each question consumes one answer. Here false refuses both through the N5 action and
        // through closing the window, so the window stays open and endProgram is not emitted.
        f.messenger.answers = {false};
        f.trigger("N5");
        QCOMPARE(ended.count(), 0);
        f.messenger.answers = {false};
        f.window->close();
        QVERIFY(f.window->isVisible());
        QCOMPARE(ended.count(), 0);
        // Two refusals mean the same question was shown twice, once for each way of ending.
        QCOMPARE(f.messenger.shown, QStringList(2, "Вы действительно хотите завершить работу ?"));

        // Agreeing ends the program both ways, so the signal fires once for each.
        f.messenger.answers = {true};
        f.trigger("N5");
        QCOMPARE(ended.count(), 1);
        f.messenger.answers = {true};
        f.window->close();
        QVERIFY(!f.window->isVisible());
        QCOMPARE(ended.count(), 2);
    }

    void viewsShowTheirTablesWithTheirCaptions() {
        Fixture f;
        f.trigger("N10");
        QVERIFY(f.grid(1)->isVisible());
        QCOMPARE(f.captions(1), QStringList({"Почтовый индекс", "Наименование ОПС", "Адрес", "Телефон"}));
        QVERIFY(f.grid(1)->model()->rowCount() > 0);
        QCOMPARE(f.grid(1)->toolTip(), "ОПС");

        f.trigger("N12");
        QCOMPARE(f.captions(1), QStringList({"Код банка", "Наименование банка", "Адрес банка"}));
        f.trigger("N11");
        QCOMPARE(f.captions(1).first(), "Фамилия");
        // The clients grid shows 15 visible columns.
        QCOMPARE(f.captions(1).size(), 15);
        f.trigger("N18");
        QCOMPARE(f.captions(1).mid(0, 3), QStringList({"УНН", "ОКПО", "Наименование организации"}));
        // The organisation view holds a single row.
        QCOMPARE(f.grid(1)->model()->rowCount(), 1);

        f.trigger("N3");
        // The lists view hides grid 1 and shows grids 2 and 3.
        QVERIFY(!f.grid(1)->isVisible());
        QVERIFY(f.grid(2)->isVisible() && f.grid(3)->isVisible());
        QCOMPARE(f.captions(2), QStringList({"№ списка", "Дата", "Сумма", "Вид ПО", "Направление",
                                             "Договорной тариф", "НП без ОЦ"}));
        QCOMPARE(f.captions(3).size(), 25);
        QCOMPARE(f.captions(3).first(), "Номер ПО");
        QCOMPARE(f.captions(3).at(22), "Особые отметки");

        f.trigger("N21");
        QVERIFY(!f.grid(2)->isVisible() && !f.grid(3)->isVisible());
        f.trigger("N10");
        f.trigger("N16");
        QVERIFY(!f.grid(1)->isVisible());
    }

    void clientsShowTheAccountWhenTheOrganisationSaysSo() {
        Fixture f([](Storage& s) { s.exec("UPDATE Spo.FIRM_N SET OCC_TEL = 1"); });
        f.trigger("N11");
        QCOMPARE(f.captions(1).first(), "Лицевой счет");
    }

    void theItemsGridFollowsTheCurrentListAndItsKind() {
        Fixture f([](Storage& s) {
            // List 1 uses Pr 2 and N_po 1 with no contract, and list 2 uses Pr 4, N_po 3 and a
            // contract. The item with a NULL list must not appear in either items grid.
            s.exec("INSERT INTO Dept.List (List, UNN, Date, Amount, Pr, N_po, Dog) VALUES "
                   "(1, '1', '2026-12-01', 10.5, 2, 1, 0), (2, '1', '2026-12-02', 0, 4, 3, 1)");
            s.exec("INSERT INTO Dept.Spo (Nom, F_to, List, Summa) VALUES (1, 'ИВАНОВ', 1, 10.5), "
                   "(1, 'SMITH', 2, 0), (2, 'JONES', 2, 0), (1, 'БЕЗ СПИСКА', NULL, 0)");
        });
        f.trigger("N3");
        QCOMPARE(f.grid(2)->model()->rowCount(), 2);
        // Dates are shown as dd.MM.yyyy and amounts with a decimal comma and two places.
        QCOMPARE(f.grid(2)->model()->index(0, 2).data().toString(), "01.12.2026");
        QCOMPARE(f.grid(2)->model()->index(0, 3).data().toString(), "10,50");
        QCOMPARE(f.grid(3)->model()->rowCount(), 1);
        QCOMPARE(f.grid(3)->model()->index(0, 2).data().toString(), "ИВАНОВ");
        f.window->IdleProc();
        // After an idle pass, the session takes CurPo from the current list's Pr and CurNapr from
        // its N_po: 2 and 1 here, then 4 and 3 for list 2.
        QCOMPARE(f.window->session().CurPo, 2);
        QCOMPARE(f.window->session().CurNapr, 1);

        f.grid(2)->setCurrentIndex(f.grid(2)->model()->index(1, 1));
        QCOMPARE(f.grid(3)->model()->rowCount(), 2);
        f.grid(3)->setFocus();
        f.window->IdleProc();
        QCOMPARE(f.window->session().CurPo, 4);
        QCOMPARE(f.window->session().CurNapr, 3);
        // The Dog flag of list 2 selects the contract tariffs.
        QVERIFY(f.window->session().CurTariff == TariffTables::forContract(true));
        QCOMPARE(f.offered("PMenu2"),
                 QStringList({"Добавить", "Редактировать", "Расчет списка", "Печать списка",
                              "Печать конвертов", "Выгрузить", "Удалить", "Выход"}));
    }

    void anEmptyListsTableOffersOnlyAddAndExit() {
        Fixture f;
        f.trigger("N3");
        QVERIFY(f.grid(2)->hasFocus());
        f.window->IdleProc();
        // With no lists, only the two entries Добавить and Выход are offered.
        QCOMPARE(f.offered("PMenu2"), QStringList({"Добавить", "Выход"}));
    }

    void theClientsEntryFollowsTheAddresseeControl() {
        Fixture on;
        on.window->IdleProc();
        QVERIFY(on.action("N11")->isVisible());
        // Setting Prn_name to 1 hides the N11 and N4 entries, while with the default data N11 is
        // visible.
        Fixture off([](Storage& s) { s.exec("UPDATE Spo.FIRM_N SET Prn_name = 1"); });
        off.window->IdleProc();
        QVERIFY(!off.action("N11")->isVisible());
        QVERIFY(!off.action("N4")->isVisible());
    }

    void aMissingDataFolderIsReportedAndTheWindowStillOpens() {
        // The window is built by hand so that its startup options can point at a data folder that
        // does not exist; the storage itself opens the real data.
        TestData data;
        Storage storage;
        storage.DataBasaOpen(schema::Alias::User, data.dataPath() + "/main");
        ScriptedMessenger messenger;
        KeyboardLayouts keyboard;
        TForm1 window(storage, messenger, keyboard,
                      StartupOptions{data.dataPath() + "/missing", data.settingsPath(), 0});
        QCOMPARE(messenger.shown.size(), 1);
        QVERIFY(messenger.shown.first().startsWith("Не найдена папка данных"));
        // The discount factor keeps 1.0 when the data folder cannot be read.
        QCOMPARE(window.session().discountFactor, 1.0);
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
