/*
 * Tests the item entry window (TForm7) by driving it the way an operator would. A fixture opens
 * the window for a new or a stored item, types into named controls, presses keys and buttons, and
 * records message boxes through a scripted messenger. Each slot builds its own Fixture, so
 * storage, session and window state do not carry from one case to the next, and a slot that builds
 * several fixtures gets separate ones. The checks follow keystrokes through to the controls' text,
 * enabled state and focus. They also follow the "ok", "next" and "compute" buttons through to rows
 * in Dept.Spo and to the list's Amount in Dept.List.
 */
#include "core/session.h"
#include "core/storage.h"
#include "lists/item_entry_window.h"
#include "lists/item_record.h"
#include "lists/item_window_fixture.h"
#include "lists/list_commands.h"
#include "lists/list_messages.h"
#include "reference/client_card.h"
#include "reference/reference_messages.h"
#include "support/modal.h"
#include "support/scripted_messenger.h"
#include "support/test_data.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <memory>

namespace {

// A list of the installation data: number 1, dated 2 March 2026.
ListHeader list(int kind, int direction = 1, int oplata = 0, int npnoc = 0) {
    // Fields are named in ListHeader's declaration order, which C++20 designated initializers
    // require. Every list built here is list 1, so the Fixture's amount and sumOfItems queries,
    // which filter on List = 1, always read this list. For example, list(3, 1, 0, 1) is kind 3
    // with direction 1, payment 0 and Npnoc 1.
    return {.List = 1,
            .Date = QDate(2026, 3, 2),
            .Pr = kind,
            .N_po = direction,
            .Oplata = oplata,
            .Npnoc = npnoc};
}

// The item entry window, shown as the list commands show it.
struct Fixture : ItemWindowFixture<TForm7> {
    // Defaults to a list of kind 2 with no extra setup, and passes both the header and the arrange
    // callback straight to ItemWindowFixture.
    explicit Fixture(const ListHeader& listHeader = list(2),
                     const std::function<void(Storage&)>& arrange = {})
        : ItemWindowFixture(listHeader, arrange) {}
    // Prepares the window for a new item, then shows it. The escape test calls this again on the
    // same fixture after the window has closed, to start a fresh entry.
    void openNew() {
        prepareNew();
        show();
    }
    // The id is an I_nom value read back from Dept.Spo, as the edit test does.
    void openStored(qint64 id) {
        prepareStored(id);
        show();
    }
    // Gives an item without a weight one, where its kind takes one: an item is stored priced.
    void weigh() {
        // Checking isEnabled first leaves kinds with a disabled weight (kind 9 in the table test)
        // untouched. Checking for empty text keeps a weight the test typed itself. The value 45 is
        // the weight whose price the compute test works out as 3,14.
        if (control("weight")->isEnabled() && control("weight")->text().isEmpty())
            type("weight", "45");
    }
    // amount is the list's stored total. sumOfItems adds the items with SQLite's total(), which
    // gives 0.0 instead of NULL when the list has no items, so an empty list compares as zero.
    double amount() { return storage.scalar("SELECT Amount FROM Dept.List WHERE List = 1").toDouble(); }
    double sumOfItems() {
        return storage.scalar("SELECT total(Summa) FROM Dept.Spo WHERE List = 1").toDouble();
    }
};

// Inserts one client with a fixed address in МИНСК, house 1, Vip 0. The bound values fill the four
// placeholders in order: account, surname, first name, patronymic. An empty patronymic is bound as
// a null QVariant, so that column is stored as NULL and not as an empty string.
void addClient(Storage& storage, const QString& surname, const QString& firstName, const QString& patronymic,
               const QString& account) {
    storage.exec(
        "INSERT INTO Spo.KLIENT (L_sh, F_to, I_to, O_to, Iso, Strana, Ind, Gor_to, Ul_to, Dom_to, Vip, "
        "I_strana, G_strana, Tip_N) VALUES (?, ?, ?, ?, 'BY', 'БЕЛАРУСЬ', '220001', 'МИНСК', 'ТИХАЯ', "
        "'1', 0, 1, 0, 'г')",
        {account, surname, firstName, patronymic.isEmpty() ? QVariant() : QVariant(patronymic)});
}

} // namespace

// Qt Test runs each private slot below as a separate test case, and runs initTestCase once before
// all of them.
class ItemEntryWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { quietDropDownWarnings(); }

    void aStoredSurnameCompletesWithItsTailSelected() {
        Fixture f;
        f.openNew();
        QCOMPARE(f.window->windowTitle(), list_messages::kNewItemCaption);
        QCOMPARE(f.focused(), "account");
        // Lowercase input matches the uppercase stored surname. "ко" becomes КОВАЛЕНКО with the
        // untyped tail ВАЛЕНКО selected, and the client's account 100001 is filled in.
        f.type("surname", "ко");
        QCOMPARE(f.control("surname")->text(), "КОВАЛЕНКО");
        QCOMPARE(f.control("surname")->selectedText(), "ВАЛЕНКО");
        QCOMPARE(f.control("account")->text(), "100001");
        // Typing on replaces the completed tail.
        f.type("surname", "з");
        // The typed "з" replaces the selected tail, so the text is now "КОЗ" and completes to
        // КОЗЛОВ, whose account 100007 replaces 100001.
        QCOMPARE(f.control("surname")->text(), "КОЗЛОВ");
        QCOMPARE(f.control("surname")->selectedText(), "ЛОВ");
        QCOMPARE(f.control("account")->text(), "100007");
        // Backspace drops the completion and looks nothing up.
        f.key("surname", Qt::Key_Backspace);
        QCOMPARE(f.control("surname")->text(), "КОЗ");
        QCOMPARE(f.control("account")->text(), "100007");
        // ПЕТРОВ receives mail in the CIS only: a list within the country does not offer him.
        f.control("surname")->clear();
        f.type("surname", "ПЕ");
        QCOMPARE(f.control("surname")->text(), "ПЕ");
        QCOMPARE(f.control("account")->text(), "");
        // A surname with no match raises no message box while typing; the check on missing names
        // happens only on Enter in the patronymic (next test).
        QVERIFY(f.messenger.shown.isEmpty());
    }

    void anAccountFindsTheClientAndLocksItsNames() {
        Fixture f;
        f.openNew();
        // "10" completes to the first stored account, 100001, with the untyped "0001" selected.
        // The next "0003" replaces that selection, giving 100003.
        f.type("account", "10");
        QCOMPARE(f.control("account")->text(), "100001");
        QCOMPARE(f.control("account")->selectedText(), "0001");
        f.type("account", "0003");
        QCOMPARE(f.control("account")->text(), "100003");
        QCOMPARE(f.control("surname")->text(), "ИВАНЕНКО");
        QCOMPARE(f.control("patronymic")->text(), "СЕРГЕЕВИЧ");
        QCOMPARE(f.control("phone")->text(), "375290100003");
        QCOMPARE(f.control("postcode")->text(), "222100");
        // A found client's names are locked: the surname, first name and patronymic controls are
        // all disabled.
        QVERIFY(!f.enabled("surname") && !f.enabled("firstName") && !f.enabled("patronymic"));
        // An account the base does not hold frees the names and drops the address.
        f.type("account", "9");
        // After a full match nothing is selected, so the 9 is appended to make 1000039, an account
        // no client holds.
        QCOMPARE(f.control("account")->text(), "1000039");
        QCOMPARE(f.control("surname")->text(), "");
        QCOMPARE(f.control("postcode")->text(), "");
        QVERIFY(f.enabled("surname"));
        // Clearing and typing the whole account 100004 selects СИДОРЕНКО, whose surname and city
        // are then checked on the stored row.
        f.control("account")->clear();
        f.type("account", "100004");
        f.type("weight", "45"); // an item is stored priced
        f.click("ok");
        QCOMPARE(f.item(1)["F_to"].toString(), "СИДОРЕНКО");
        QCOMPARE(f.item(1)["Unn"].toString(), "100004");
        QCOMPARE(f.item(1)["Gor_to"].toString(), "БРЕСТ");
    }

    void aClientKnownByOneNameIsTheAddresseeAtOnce() {
        Fixture f;
        f.openNew();
        // The surname alone is enough: the address fills in with no first name or patronymic
        // typed.
        f.type("surname", "ооо");
        QCOMPARE(f.control("surname")->text(), "ООО ПРИМЕР-ТОРГ");
        QCOMPARE(f.control("postcode")->text(), "220001");
        QCOMPARE(f.control("settlement")->text(), "МИНСК");
        QCOMPARE(f.control("street")->text(), "ЗАВОДСКАЯ");
        QCOMPARE(f.control("country")->text(), "БЕЛАРУСЬ");
        f.weigh();
        f.click("ok");
        QVERIFY(!f.window->isVisible());
        const QVariantMap item = f.item(1);
        QCOMPARE(item["F_to"].toString(), "ООО ПРИМЕР-ТОРГ");
        QCOMPARE(item["Unn"].toString(), "100002");
        QCOMPARE(item["Ul_to"].toString(), "ЗАВОДСКАЯ");
        QCOMPARE(item["Dom_to"].toString(), "3");
        QCOMPARE(item["Iso"].toString(), "BY");
        QCOMPARE(item["Tip_N"].toString(), "г");
        // Uved 0 is stored when the notice box was left at its default.
        QCOMPARE(item["Uved"].toInt(), 0);
        // storedAny reports that this window saved at least one item.
        QVERIFY(f.window->storedAny());
    }

    void enterInAnEmptyPatronymicChecksTheNamesLookedUpLast() {
        // The arrange callback adds ГРОМОВ ИГОРЬ with account 700001 and no patronymic; addClient
        // stores that as NULL.
        Fixture f(list(2), [](Storage& s) { addClient(s, "ГРОМОВ", "ИГОРЬ", "", "700001"); });
        f.openNew();
        // Names the base does not hold: the check asks, and No clears them.
        f.type("surname", "ЗАЙЦЕВ");
        f.type("firstName", "ИВАН");
        // The scripted messenger gives this reply to the next question; false answers No, which
        // clears the names instead of opening a card.
        f.messenger.answers = {false};
        f.control("patronymic")->setFocus();
        f.key("patronymic", Qt::Key_Return);
        QCOMPARE(f.messenger.shown,
                 QStringList{"У Вас отсутствует клиент ЗАЙЦЕВ ИВАН !\r      Добавить в базу?"});
        QCOMPARE(f.control("surname")->text(), "");
        QCOMPARE(f.control("firstName")->text(), "");
        QCOMPARE(f.focused(), "surname");

        // Prefixes now match the client added in arrange. Enter in the empty patronymic takes that
        // client without asking: the shown list stays at one message, and the focus moves on.
        f.type("surname", "ГРО");
        f.type("firstName", "И");
        f.control("patronymic")->setFocus();
        f.key("patronymic", Qt::Key_Return);
        QCOMPARE(f.messenger.shown.size(), 1);
        QVERIFY(f.focused() != "patronymic");
        // The VIP box is disabled once a stored client is the addressee, as it is for the VIP
        // client in the next test.
        QVERIFY(!f.enabled("vip"));
        QCOMPARE(f.control("account")->text(), "700001");
        QCOMPARE(f.control("street")->text(), "ТИХАЯ");
        f.weigh();
        f.click("ok");
        QCOMPARE(f.item(1)["F_to"].toString(), "ГРОМОВ");
        QCOMPARE(f.item(1)["I_to"].toString(), "ИГОРЬ");
        QCOMPARE(f.item(1)["Ul_to"].toString(), "ТИХАЯ");
    }

    void aVipAddresseeGoesWithTheVipNotice() {
        Fixture f;
        f.openNew();
        f.type("surname", "КОВ");
        f.type("firstName", "О");
        f.type("patronymic", "П");
        // "КОВ", "О" and "П" narrow the match to the VIP client with patronymic ПЕТРОВНА, who is
        // stored with the electronic notice.
        QCOMPARE(f.control("patronymic")->text(), "ПЕТРОВНА");
        QCOMPARE(f.control("phone")->text(), "375290100001");
        QVERIFY(f.control<QCheckBox>("vip")->isChecked());
        QVERIFY(!f.enabled("vip"));
        QCOMPARE(f.control<QComboBox>("notice")->currentText(), "Электронное");
        f.weigh();
        f.click("ok");
        // A VIP addressee is stored with Vruch 1 and Uved 5, the code for the electronic notice.
        QCOMPARE(f.item(1)["Vruch"].toInt(), 1);
        QCOMPARE(f.item(1)["Uved"].toInt(), 5);
        QCOMPARE(f.item(1)["O_to"].toString(), "ПЕТРОВНА");

        // An addressee the base does not hold, marked VIP by hand.
        Fixture g;
        g.openNew();
        g.type("surname", "ЗАЙЦЕВ");
        QVERIFY(g.enabled("vip"));
        // The VIP box stays enabled for an addressee the base does not hold, so it can be ticked
        // by hand; the stored values match those of a stored VIP client.
        QTest::mouseClick(g.control<QCheckBox>("vip"), Qt::LeftButton);
        g.weigh();
        g.click("ok");
        QCOMPARE(g.item(1)["F_to"].toString(), "ЗАЙЦЕВ");
        QCOMPARE(g.item(1)["Vruch"].toInt(), 1);
        QCOMPARE(g.item(1)["Uved"].toInt(), 5);

        // Under the VIP special contract the VIP notice is free: 45 g cost 3.14 (2.62 and VAT 0.52) without
        // the electronic notice's 0.48, as the list recalculation prices the item too.
        Fixture h(list(2), [](Storage& s) { s.exec("UPDATE Spo.FIRM_N SET S_Dogovor = 1"); });
        h.openNew();
        h.type("surname", "КОВ");
        h.type("firstName", "О");
        h.type("patronymic", "П");
        h.type("weight", "45");
        h.click("compute");
        QCOMPARE(h.control("postage")->text(), "3,14");
    }

    void aMissingAddresseeAddedThroughTheCardGetsTheNextAutomaticAccount() {
        // L_sh = 1 with OCC_TEL = 1 in FIRM_N disables the account field, and the focus starts in
        // the surname.
        Fixture f(list(2), [](Storage& s) { s.exec("UPDATE Spo.FIRM_N SET L_sh = 1, OCC_TEL = 1"); });
        f.openNew();
        QVERIFY(!f.enabled("account"));
        QCOMPARE(f.focused(), "surname");
        f.type("surname", "ЗАЙЦЕВ");
        f.type("firstName", "ИВАН");
        f.messenger.answers = {true};
        // whileModal runs the typing action and hands the TForm2 card that opens to the inner
        // lambda; it returns whether such a card appeared. Answering Yes to the missing-client
        // question is what opens it.
        const bool carded =
            whileModal<TForm2>([&] { f.type("patronymic", "П"); },
                               [&](TForm2& card) {
                                   QCOMPARE(card.windowTitle(), "Ввод нового клиента!   1");
                                   // 13 clients: the first free number from 14 on.
                                   QCOMPARE(card.findChild<QLineEdit*>("Edit15")->text(), "14");
                                   QCOMPARE(card.findChild<QLineEdit*>("Edit3")->text(), "П");
                                   // BitBtn2 saves the card, which stores the client as 14 and
                                   // moves the session's next automatic account on to 15.
                                   QTest::mouseClick(card.findChild<QPushButton*>("BitBtn2"), Qt::LeftButton);
                               });
        QVERIFY(carded);
        QCOMPARE(f.session.NextL_sh.number, 15);
        QCOMPARE(f.storage.scalar("SELECT L_sh FROM Spo.KLIENT WHERE F_to = 'ЗАЙЦЕВ'").toString(), "14");
        // The client just added is the addressee without another keystroke.
        QCOMPARE(f.focused(), "patronymic");
        QCOMPARE(f.control("account")->text(), "14");
        QCOMPARE(f.control("country")->text(), "БЕЛАРУСЬ");
        f.weigh();
        f.click("ok");
        QCOMPARE(f.item(1)["Unn"].toString(), "14");
        QCOMPARE(f.item(1)["O_to"].toString(), "П");
        QCOMPARE(f.item(1)["To_str"].toString(), "БЕЛАРУСЬ");
    }

    void aClientAtTheCardsWidestBecomesAnItem() {
        // Every field of the client at the longest text the client card lets the operator type.
        struct Field {
            const char* control;
            const char* client;
            const char* item;
            QChar letter;
        };
        // Each entry maps a card control to the client column it is stored in and to the item
        // column it must reach; the letter or digit fills that field. Index 3 is the account,
        // which values[3] is later compared against.
        const Field fields[] = {{"Edit1", "F_to", "F_to", u'Щ'},         {"Edit2", "I_to", "I_to", u'Щ'},
                                {"Edit3", "O_to", "O_to", u'Щ'},         {"Edit15", "L_sh", "Unn", u'7'},
                                {"LEdit1", "Strana", "To_str", u'Ж'},    {"Edit5", "Ind", "Ind", u'2'},
                                {"Edit6", "Ind_name", "Ind_name", u'Ж'}, {"Edit7", "Obl_to", "Obl_to", u'Ж'},
                                {"Edit8", "Raion_to", "Raion_to", u'Ж'}, {"LEdit2", "Gor_to", "Gor_to", u'Ж'},
                                {"Edit12", "Ul_to", "Ul_to", u'Ж'},      {"Edit9", "K_to", "K_to", u'Ж'},
                                {"Edit10", "Dom_to", "Dom_to", u'9'},    {"Edit11", "Kv_to", "Kv_to", u'9'}};
        Fixture f;
        TForm2 card(f.storage, f.messenger, f.session);
        QStringList columns;
        QVariantList values;
        for (const Field& field : fields) {
            columns << field.client;
            // Each value is its letter repeated to the control's maxLength, the widest text the
            // card accepts.
            values << QString(card.findChild<QLineEdit*>(field.control)->maxLength(), field.letter);
        }
        // The placeholder list is one "?" plus columns.size() - 1 copies of ", ?", so the 14
        // fields give 14 placeholders in column order.
        f.storage.exec("INSERT INTO Spo.KLIENT (" + columns.join(", ") +
                           ", Iso, Vip, I_strana, G_strana) VALUES (?" +
                           QString(", ?").repeated(columns.size() - 1) + ", 'BY', 0, 1, 0)",
                       values);

        f.openNew();
        f.type("surname", "Щ");
        f.type("firstName", "Щ");
        f.type("patronymic", "Щ");
        QCOMPARE(f.control("account")->text(), values[3].toString());
        f.weigh();
        f.click("ok");
        // No message and exactly one saved item show that the widest values pass every check and
        // the save unchanged.
        QCOMPARE(f.messenger.shown, QStringList());
        QCOMPARE(f.items(), 1);
        const QVariantMap item = f.item(1);
        // Every field reaches the item at full width: each item column equals the client value it
        // came from.
        for (size_t k = 0; k < std::size(fields); ++k)
            QCOMPARE(item[fields[k].item].toString(), values[int(k)].toString());
    }

    void cashOnDeliveryRaisesTheDeclaredValue() {
        struct Case {
            int npnoc;
            QString value;
            QString expected;
        };
        // Declared value 100 with cash on delivery 150 is raised to 150, while 200 already covers
        // 150 and stays. With Npnoc 1 the declared value is disabled and nothing is typed, so it
        // reads "0" after the 150.
        const Case cases[] = {{0, "100", "150"}, {0, "200", "200"}, {1, "", "0"}};
        for (const Case& c : cases) {
            Fixture f(list(3, 1, 0, c.npnoc));
            f.openNew();
            QCOMPARE(f.enabled("declaredValue"), c.npnoc == 0);
            QVERIFY(f.enabled("cashOnDelivery"));
            f.type("surname", "ООО");
            if (!c.value.isEmpty())
                f.type("declaredValue", c.value);
            f.type("cashOnDelivery", "150");
            QCOMPARE(f.control("declaredValue")->text(), c.expected);
            f.weigh();
            f.click("ok");
            // The stored Cena equals the shown value after the raise, and the cash on delivery is
            // stored as Np 150.
            QCOMPARE(f.item(1)["Cena"].toDouble(), c.expected.toDouble());
            QCOMPARE(f.item(1)["Np"].toDouble(), 150.0);
        }
    }

    void fieldsFollowTheKindDirectionAndPayment() {
        struct Case {
            ListHeader header;
            bool weight, declaredValue, cashOnDelivery, category, phone;
        };
        // Each row is a list header and the expected enabled state of weight, declared value, cash
        // on delivery, category and phone after a new item opens.
        const Case cases[] = {
            {list(3), true, true, true, false, false},
            {list(3, 1, 1), true, false, false, false, false},   // paid by stamps: no declared value
            {list(3, 1, 1, 1), true, false, true, false, false}, // ... but cash on delivery without one
            {list(2, 3), true, false, false, true, false},       // abroad the category prices
            {list(4), true, true, true, false, true},            // parcels take the phone
            {list(48), true, false, false, false, true},         // cash on delivery needs a declarable value
            {list(9), false, false, false, false, false},
        };
        for (const Case& c : cases) {
            Fixture f(c.header);
            f.openNew();
            const QString kind = QString::number(c.header.Pr);
            // The kind number is the failure text, which tells which row failed.
            QVERIFY2(f.enabled("weight") == c.weight, qPrintable(kind));
            QVERIFY2(f.enabled("declaredValue") == c.declaredValue, qPrintable(kind));
            QVERIFY2(f.enabled("cashOnDelivery") == c.cashOnDelivery, qPrintable(kind));
            QVERIFY2(f.enabled("category") == c.category, qPrintable(kind));
            QVERIFY2(f.enabled("phone") == c.phone, qPrintable(kind));
        }
        // The fragile mark where the tariff has a surcharge for it, and the tariff's unit of weight.
        Fixture letter(list(2));
        letter.openNew();
        QVERIFY(!letter.enabled("fragile"));
        // For kind 2 the unit label beside the weight reads "г.".
        QCOMPARE(letter.control<QLabel>("weightUnit")->text(), "г.");
        Fixture packet(list(7));
        packet.openNew();
        QVERIFY(packet.enabled("fragile"));
    }

    void aPhoneHasTwelveDigitsWhereTheKindTakesOne() {
        Fixture f(list(4));
        f.openNew();
        f.type("surname", "ООО");
        f.control("phone")->clear();
        // Eleven digits: leaving the phone raises the refusal and keeps the focus there.
        f.type("phone", "37529123456");
        f.leave("phone");
        QCOMPARE(f.messenger.shown, QStringList{reference_messages::kPhoneRefusal});
        QCOMPARE(f.focused(), "phone");
        // No phone at all is allowed.
        f.control("phone")->clear();
        // The shown list is unchanged after the empty phone is left, so no second refusal was
        // raised.
        f.leave("phone");
        QCOMPARE(f.messenger.shown, QStringList{reference_messages::kPhoneRefusal});
        // Twelve digits are accepted: no new message, and the focus moves on.
        f.type("phone", "375291234567");
        f.leave("phone");
        QCOMPARE(f.messenger.shown.size(), 1);
        QVERIFY(f.focused() != "phone");
        // A phone typed and never left is judged when the item is saved.
        f.control("phone")->setFocus();
        // End then Backspace leaves eleven digits in a phone that still has the focus, so the
        // check can come only from "ok".
        f.key("phone", Qt::Key_End);
        f.key("phone", Qt::Key_Backspace);
        f.weigh();
        f.click("ok");
        QVERIFY(f.messenger.shown.size() >= 2);
        // Every message raised, however many, is the phone refusal, and no item is saved.
        QCOMPARE(f.messenger.shown, QStringList(f.messenger.shown.size(), reference_messages::kPhoneRefusal));
        QCOMPARE(f.items(), 0);
        // The "7" brings the phone back to twelve digits, 375291234567, and the save goes through.
        f.type("phone", "7");
        f.weigh();
        f.click("ok");
        QCOMPARE(f.item(1)["TEL_POL"].toString(), "375291234567");
    }

    void computeIsIdleForKindNineAndReportsAMissingWeight() {
        Fixture card(list(9));
        card.openNew();
        card.click("compute");
        // For kind 9 the compute raises no message and leaves the postage empty.
        QVERIFY(card.messenger.shown.isEmpty());
        QCOMPARE(card.control("postage")->text(), "");

        Fixture f;
        f.openNew();
        f.click("compute");
        QCOMPARE(f.messenger.shown, QStringList{list_messages::kWeightMissing});
        QCOMPARE(f.focused(), "weight");
        // A weight that does not parse gets the same message as a missing one.
        f.type("weight", "1,2,3");
        f.click("compute");
        QCOMPARE(f.messenger.shown.last(), list_messages::kWeightMissing);
        f.control("weight")->clear();
        f.type("weight", "0");
        f.click("compute");
        // A zero weight gets the missing-weight message followed by a line of further text.
        QVERIFY(f.messenger.shown.last().startsWith(list_messages::kWeightMissing + "\n"));
        // 45 g, an organisation, no notice: 1.92 + 2 steps of 0.30 + 0.10 = 2.62, VAT 0.52.
        f.control("weight")->clear();
        f.type("weight", "45");
        f.click("compute");
        // The third message is still the last one, so the successful compute raised none. The
        // price is shown with a comma: 2.62 + 0.52 = 3,14.
        QCOMPARE(f.messenger.shown.size(), 3);
        QCOMPARE(f.control("postage")->text(), "3,14");
    }

    void aWeightThatDoesNotParseIsReportedOnceWhenComputing() {
        // The click on "Нажать !!!" takes the focus from the weight; the refusal of the compute is the only
        // box, and going back into the weight raises none.
        Fixture f;
        // realBoxes makes the messenger show real dialogs, so focus changes caused by a modal box
        // take place.
        f.messenger.realBoxes = true;
        f.openNew();
        f.type("weight", "1,2,3");
        // A box stacked on the first is closed too, so that the test fails instead of waiting forever.
        QTimer stacked;
        // Every 500 ms, any active modal dialog is rejected, so an extra box cannot block the
        // test.
        stacked.callOnTimeout([] {
            if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                box->reject();
        });
        stacked.start(500);
        // Return closes the box the compute raises while the click is still running. qWait then
        // lets the queued focus events run before the messages are counted.
        whileModal([](QDialog* box) { QTest::keyClick(box, Qt::Key_Return); }, [&] { f.click("compute"); });
        QTest::qWait(20);
        QCOMPARE(f.messenger.shown, QStringList{list_messages::kWeightMissing});
        f.show();
        // Clicking back into the weight after the box has closed leaves the count at one message,
        // with the focus in the weight.
        QTest::mouseClick(f.control("weight"), Qt::LeftButton);
        QTest::qWait(20);
        QCOMPARE(f.messenger.shown.size(), 1);
        QCOMPARE(f.focused(), "weight");
    }

    void aNumberThatIsNotOneIsRefusedAndNothingIsSaved() {
        Fixture f(list(3));
        f.openNew();
        f.type("surname", "ООО");
        // "1,5,0" is refused when the field is left. The message names the field, and the focus
        // stays there.
        f.type("cashOnDelivery", "1,5,0");
        f.leave("cashOnDelivery");
        QCOMPARE(f.messenger.shown.size(), 1);
        QVERIFY(
            f.messenger.shown[0].startsWith("В поле «Наложеный платеж» должно быть неотрицательное число"));
        QCOMPARE(f.focused(), "cashOnDelivery");
        f.control("cashOnDelivery")->clear();
        // "2,,5" is not refused as it is typed; "ok" refuses it. The second message names the
        // weight, the window stays open, and nothing is saved.
        f.type("weight", "2,,5");
        f.click("ok");
        QCOMPARE(f.messenger.shown.size(), 2);
        QVERIFY(f.messenger.shown[1].startsWith("В поле «Вес ПО»"));
        QCOMPARE(f.focused(), "weight");
        QVERIFY(f.window->isVisible());
        QCOMPARE(f.items(), 0);
    }

    void nextSavesTheItemAndStartsAnotherKeepingTheTotal() {
        Fixture f;
        f.openNew();
        QVERIFY(f.enabled("next"));
        QCOMPARE(f.control("itemNumber")->text(), "1");
        // The first entry is the organisation at 45 g; the second completes МЕЛЬ with Т and А to
        // МЕЛЬНИК at 20 g.
        const std::pair<const char*, const char*> entries[] = {{"ООО", "45"}, {"МЕЛЬ", "20"}};
        for (int k = 0; k < 2; ++k) {
            f.type("surname", entries[k].first);
            if (k == 1) {
                f.type("firstName", "Т");
                f.type("patronymic", "А");
            }
            f.type("weight", entries[k].second);
            f.click("compute");
            // "next" saves the current item and clears the form for the next one. After each press
            // the list's Amount equals the sum of its items, and the item number moves to k + 2.
            f.click("next");
            QCOMPARE(f.items(), k + 1);
            QCOMPARE(f.amount(), f.sumOfItems());
            QCOMPARE(f.control("itemNumber")->text(), QString::number(k + 2));
            for (const char* field : {"account", "surname", "firstName", "patronymic", "weight", "postage"})
                QCOMPARE(f.control(field)->text(), "");
            QCOMPARE(f.control<QComboBox>("notice")->currentText(), "Без уведомления");
            QCOMPARE(f.focused(), "account");
        }
        QVERIFY(f.messenger.shown.isEmpty());
        // Item 1 at 45 g costs 3.14. With item 2 at 2.42, the list Amount is 3.14 + 2.42 = 5.56.
        QCOMPARE(f.item(1)["Summa"].toDouble(), 3.14);
        QCOMPARE(f.item(1)["Pr"].toInt(), 2);
        QCOMPARE(f.item(2)["F_to"].toString(), "МЕЛЬНИК");
        QCOMPARE(f.item(2)["Summa"].toDouble(), 2.42); // 1.92 + 0.10, VAT 0.40
        QCOMPARE(f.amount(), 5.56);
        // Cancel leaves the third item unsaved, the two saved ones stay.
        f.click("cancel");
        QCOMPARE(f.items(), 2);
        QVERIFY(f.window->storedAny());
    }

    // A price computed for other inputs is never stored: changing the weight takes it away, and "Ok" prices
    // the item from its own inputs.
    void aStalePriceIsNeverStored() {
        Fixture f;
        f.openNew();
        f.type("surname", "ООО");
        f.type("weight", "20");
        f.click("compute");
        // At 20 g the compute shows 2,42, the same price item 2 gets in the previous test.
        QCOMPARE(f.control("postage")->text(), "2,42");
        f.control("weight")->clear();
        // Clearing the weight empties the postage at once.
        QCOMPARE(f.control("postage")->text(), "");
        f.type("weight", "45");
        // "ok" without a new compute prices 45 g as 3.14, the same as the compute test, and raises
        // no message.
        f.click("ok");
        QVERIFY(f.messenger.shown.isEmpty());
        QCOMPARE(f.item(1)["Summa"].toDouble(), 3.14);
        QCOMPARE(f.amount(), 3.14);
    }

    // Too large or below the cash on delivery: refused with the field named, nothing saved (negative values
    // and other texts cannot be typed past the key filter; the logic's table covers them).
    void impossibleValuesAreRefused() {
        // Each case is a field, a value too large for it, and the start of the message that must
        // come first on "ok".
        const struct {
            const char* field;
            const char* text;
            QString message;
        } cases[] = {
            {"weight", "999999999999999", "В поле «Вес ПО» слишком большое значение"},
            {"declaredValue", "1000000000", "В поле «Ценность руб.» слишком большое значение"},
            {"cashOnDelivery", "5000000000", "В поле «Наложеный платеж» слишком большое значение"},
        };
        Fixture f(list(3));
        f.openNew();
        f.type("surname", "ООО");
        for (const auto& c : cases) {
            // The three fields are emptied before each case, so a value left from the previous
            // case cannot cause the refusal.
            for (const char* field : {"weight", "cashOnDelivery", "declaredValue"})
                f.control(field)->clear();
            // Every case except the weight's own gets a valid weight, so the first message is
            // about the field under test.
            if (QString(c.field) != "weight")
                f.type("weight", "45");
            f.type(c.field, c.text);
            // Messages from earlier cases are cleared, so the check looks only at what "ok"
            // raises.
            f.messenger.shown.clear();
            f.click("ok");
            QVERIFY2(!f.messenger.shown.isEmpty() && f.messenger.shown.first().startsWith(c.message),
                     qPrintable(QString(c.field) + ": " + f.messenger.shown.join('|')));
            QCOMPARE(f.items(), 0);
        }
    }

    void aDeclaredValueBelowTheCashOnDeliveryIsRefused() {
        Fixture f(list(3));
        f.openNew();
        f.type("surname", "ООО");
        f.type("weight", "45");
        f.type("cashOnDelivery", "100");
        // Typing the cash on delivery raises the declared value to match it, as in the table of
        // cashOnDeliveryRaisesTheDeclaredValue.
        QCOMPARE(f.control("declaredValue")->text(), "100"); // raised to the cash on delivery
        // Lowered below it afterwards (leaving the cash on delivery raises it once more, so the focus is put
        // into the value first): refused when left or saved.
        f.control("declaredValue")->setFocus();
        // The short wait lets the focus change from the cash on delivery take effect before the
        // value is cleared.
        QTest::qWait(5);
        f.control("declaredValue")->clear();
        typeText(f.control("declaredValue"), "50");
        f.click("ok");
        // The expected refusal is built from the typed value 50 and the cash on delivery 100.
        QVERIFY2(f.messenger.shown.contains(list_messages::valueBelowCashOnDelivery("50", "100")),
                 qPrintable(f.messenger.shown.join(QChar(124))));
        QCOMPARE(f.items(), 0);
    }

    void escapeAsksBeforeDroppingEntries() {
        Fixture f;
        f.openNew();
        // With nothing typed, Escape closes the window without a question.
        QTest::keyClick(f.window.get(), Qt::Key_Escape);
        QVERIFY(!f.window->isVisible()); // nothing typed: nothing to ask
        f.openNew();
        f.type("surname", "ООО");
        // No keeps the window open with the entries still in place; the later Yes closes it, and
        // nothing is saved.
        f.messenger.answers = {false};
        QTest::keyClick(f.window.get(), Qt::Key_Escape);
        QCOMPARE(f.messenger.shown, QStringList{list_messages::kDropItemQuestion});
        QVERIFY(f.window->isVisible());
        f.messenger.answers = {true};
        QTest::keyClick(f.window.get(), Qt::Key_Escape);
        QVERIFY(!f.window->isVisible());
        QCOMPARE(f.items(), 0);
    }

    void anEditedItemKeepsItsNumberAndTheTotalFollows() {
        Fixture f;
        f.openNew();
        f.type("surname", "ООО");
        f.type("weight", "45");
        f.click("compute");
        f.click("ok");
        // The single stored item's I_nom is the id the window reopens.
        const qint64 id = f.storage.scalar("SELECT I_nom FROM Dept.Spo").toLongLong();
        f.openStored(id);
        // "next" is disabled when a stored item is edited.
        QVERIFY(!f.enabled("next"));
        QCOMPARE(f.control("surname")->text(), "ООО ПРИМЕР-ТОРГ");
        QCOMPARE(f.control("account")->text(), "100002");
        QCOMPARE(f.control("weight")->text(), "45");
        QCOMPARE(f.control("postage")->text(), "3,14");
        // The session's NextNom is changed before the edit is saved. Afterwards the list still
        // holds one item, read as item 1, with the new weight and price.
        f.session.NextNom = "7";
        f.control("weight")->clear();
        f.type("weight", "20");
        f.click("compute");
        f.click("ok");
        QCOMPARE(f.items(), 1);
        QCOMPARE(f.item(1)["Mas"].toDouble(), 20.0);
        QCOMPARE(f.item(1)["Summa"].toDouble(), 2.42);
        // The list Amount follows the edited price, 2.42 in place of 3.14.
        QCOMPARE(f.amount(), 2.42);
    }
};

// QTEST_MAIN provides the main function that runs every slot. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(ItemEntryWindowTest)
#include "item_entry_window_test.moc"
