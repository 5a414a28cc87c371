/*
 * Exercises the client card dialog over a fresh copy of the installation data. It covers
 * completion from stored clients and directories, filtering and upper-casing of input, filling the
 * address from a postcode, refusal of repeated clients, storing with BitBtn1 while keeping the
 * card open, the Vip and L_sh fields, phone checks and an addressee passed in from item entry.
 * Every test builds a Fixture, then calls whileModal with one callback that works on the open
 * dialog and one that opens it through addClient, editClient or addAddressee. Results are read
 * back from Spo.KLIENT with SQL, and messages the card shows are compared through the messenger's
 * shown list.
 */
#include "core/codes.h"
#include "core/session.h"
#include "core/storage.h"
#include "reference/client_card.h"
#include "reference/reference_messages.h"
#include "support/modal.h"
#include "support/scripted_messenger.h"
#include "support/test_data.h"
#include "support/typing.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>

namespace {

// A client card over a fresh copy of the installation data.
struct Fixture {
    TestData data;
    Storage storage;
    ScriptedMessenger messenger;
    Session session;
    // Declared last, so the card is destroyed before the storage, messenger and session it was
    // built with.
    std::unique_ptr<TForm2> card;

    Fixture() {
        // Every database is opened before the card is constructed over the storage.
        storage.openAll(data.dataPath());
        card = std::make_unique<TForm2>(storage, messenger, session);
    }
    QLineEdit* edit(const char* name) { return card->findChild<QLineEdit*>(name); }
    QPushButton* button(const char* name) { return card->findChild<QPushButton*>(name); }
    QListWidget* list(const char* name) { return card->findChild<QListWidget*>(name); }
    // button gives null when no such child exists, so a wrong name fails here as a null click
    // target.
    void click(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    // Types into a field as a person does: the field has the focus.
    void type(const char* name, const QString& text) {
        edit(name)->setFocus();
        typeText(edit(name), text);
    }
    // Leaves a field with Enter, which moves to the next control, and lets the
    // checks that wait for the focus to settle run.
    void leave(const char* name) {
        QTest::keyClick(edit(name), Qt::Key_Return);
        QTest::qWait(10);
    }
    qint64 idOf(const QString& surname) {
        return storage.scalar("SELECT ID_kl FROM Spo.KLIENT WHERE F_to = ?", {surname}).toLongLong();
    }
    int clients() { return storage.scalar("SELECT count(*) FROM Spo.KLIENT").toInt(); }
    // The stored fields of a client, as "field=value" for the given fields.
    QString stored(qint64 id, const QString& fields) {
        // Column names are pasted into the SQL text, so fields must be a literal column list. Its
        // comma count fixes how many values are read: "Ind, Ind_name, Obl_to, Raion_to, Gor_to,
        // Tip_N, Iso, I_strana" has 7 commas and yields 8 values. When no row matches, the result
        // is an empty string.
        QSqlQuery q = storage.exec("SELECT " + fields + " FROM Spo.KLIENT WHERE ID_kl = ?", {id});
        QStringList out;
        if (q.next())
            for (int k = 0; k < fields.count(',') + 1; ++k)
                out << q.value(k).toString();
        // For example, "L_sh, Ul_to" on a stored client gives "777|ЛЕСНАЯ".
        return out.join('|');
    }
};

// The address fields a miss must clear together. The country LEdit1 is checked apart from them,
// and the phone Edit13 and the CBox1 box are expected to survive.
const char* const kAddress[] = {"Edit5",  "Edit6",  "Edit7",  "Edit8", "Edit9",
                                "Edit10", "Edit11", "Edit12", "LEdit2"};

} // namespace

class ClientCardTest : public QObject {
    Q_OBJECT
private slots:
    void completionShowsTheStoredRestSelected() {
        Fixture f;
        whileModal(
            [&](QDialog*) {
                QLineEdit* surname = f.edit("Edit1");
                f.type("Edit1", "ко");
                // The completed rest after the typed "ко" stays selected, so the next letter
                // replaces it instead of appending to КОВАЛЕНКО.
                QCOMPARE(surname->text(), "КОВАЛЕНКО");
                QCOMPARE(surname->selectedText(), "ВАЛЕНКО");
                QVERIFY(surname->hasFocus());
                // Typing on replaces the suggestion.
                f.type("Edit1", "з");
                QCOMPARE(surname->text(), "КОЗЛОВ");
                QCOMPARE(surname->selectedText(), "ЛОВ");
                // Backspace, Delete, Left and Right never complete.
                QTest::keyClick(surname, Qt::Key_Backspace);
                // Backspace removes only the selected "ЛОВ", leaving "КОЗ". Left then puts the
                // cursor before З, and Delete removes it, leaving "КО" with nothing completed.
                QCOMPARE(surname->text(), "КОЗ");
                QTest::keyClick(surname, Qt::Key_Left);
                QTest::keyClick(surname, Qt::Key_Delete);
                QCOMPARE(surname->text(), "КО");
                QVERIFY(!surname->hasSelectedText());
                // What names and addresses may not hold is swallowed; the rest shows in upper case.
                f.type("Edit12", "ё№;ул.");
                // Of "ё№;ул." the ё, № and ; are dropped, and only "ул." arrives, upper-cased.
                QCOMPARE(f.edit("Edit12")->text(), "УЛ.");

                // A blank after text completes with the blank counted as typed; a blank
                // in an empty field offers the first stored surname whole.
                surname->clear();
                f.type("Edit1", "ооо ");
                // The blank is kept as typed, and only the part after it, "ПРИМЕР-ТОРГ", is
                // selected.
                QCOMPARE(surname->text(), "ООО ПРИМЕР-ТОРГ");
                QCOMPARE(surname->selectedText(), "ПРИМЕР-ТОРГ");
                surname->clear();
                f.type("Edit1", " ");
                QCOMPARE(surname->text(), "MUELLER");
                QCOMPARE(surname->selectedText(), "MUELLER");

                f.type("Edit1", "иваненко");
                f.type("Edit2", "п");
                // With the surname typed in full, single letters complete to ПАВЕЛ and then
                // СЕРГЕЕВИЧ, the names the repeat test finds stored with ИВАНЕНКО.
                QCOMPARE(f.edit("Edit2")->text(), "ПАВЕЛ");
                f.type("Edit3", "с");
                QCOMPARE(f.edit("Edit3")->text(), "СЕРГЕЕВИЧ");

                // The country and, in the home country only, the settlement complete from
                // the directories, whatever case they are written in there.
                f.type("LEdit1", "бел");
                QCOMPARE(f.edit("LEdit1")->text(), "БЕЛАРУСЬ");
                QCOMPARE(f.edit("LEdit1")->selectedText(), "АРУСЬ");
                f.type("LEdit2", "бре");
                QCOMPARE(f.edit("LEdit2")->text(), "БРЕСТ");
                QCOMPARE(f.edit("LEdit2")->selectedText(), "СТ");
                f.edit("LEdit1")->clear();
                f.edit("LEdit2")->clear();
                f.type("LEdit1", "герм");
                QCOMPARE(f.edit("LEdit1")->text(), "ГЕРМАНИЯ");
                f.type("LEdit2", "бре");
                // With ГЕРМАНИЯ as the country the settlement is not completed: "бре" is only
                // upper-cased.
                QCOMPARE(f.edit("LEdit2")->text(), "БРЕ");
            },
            [&] { f.card->addClient(-1); });
    }

    void aMissClearsTheAddressWhenAddingOnly() {
        Fixture f;
        whileModal(
            [&](QDialog*) {
                f.type("LEdit1", "бел");
                for (const char* name : kAddress)
                    f.edit(name)->setText("1");
                f.edit("Edit13")->setText("375291112233");
                f.card->findChild<QCheckBox*>("CBox1")->setChecked(true);
                f.type("Edit1", "ИВАНЕНКО");
                // Each letter of ИВАНЕНКО matched a stored surname, so the placeholder "1" values
                // are still there.
                QCOMPARE(f.edit("Edit5")->text(), "1"); // every letter was a hit
                // "Щ" in Edit2 matches no stored first name. In add mode this clears every field
                // of kAddress and the country, but it keeps the phone, the CBox1 box and the
                // surname.
                f.type("Edit2", "Щ");
                for (const char* name : kAddress)
                    QVERIFY2(f.edit(name)->text().isEmpty(), name);
                QCOMPARE(f.edit("LEdit1")->text(), "");
                QCOMPARE(f.edit("Edit13")->text(), "375291112233");
                QVERIFY(f.card->findChild<QCheckBox*>("CBox1")->isChecked());
                QCOMPARE(f.edit("Edit1")->text(), "ИВАНЕНКО");
            },
            [&] { f.card->addClient(-1); });

        const qint64 id = f.idOf("ИВАНЕНКО");
        whileModal(
            [&](QDialog*) {
                QCOMPARE(f.edit("Edit1")->text(), "ИВАНЕНКО");
                QCOMPARE(f.edit("LEdit1")->text(), "БЕЛАРУСЬ");
                // end(false) moves the cursor to the end without selecting, so the Щ typed next
                // appends and does not replace a completion.
                f.edit("Edit1")->end(false);
                // In an edit, a surname that no longer matches leaves the stored address on the
                // card: 222100, ПЕРВОМАЙСКАЯ, БЕЛАРУСЬ.
                f.type("Edit1", "Щ");
                QCOMPARE(f.edit("Edit1")->text(), "ИВАНЕНКОЩ");
                QCOMPARE(f.edit("Edit5")->text(), "222100");
                QCOMPARE(f.edit("Edit12")->text(), "ПЕРВОМАЙСКАЯ");
                QCOMPARE(f.edit("LEdit1")->text(), "БЕЛАРУСЬ");
            },
            [&] { f.card->editClient(id); });
    }

    void aPostcodeFillsTheAddressFromItsSettlements() {
        Fixture f;
        const int before = f.clients();
        whileModal(
            [&](QDialog*) {
                f.type("Edit1", "ЛЕВЧЕНКО");
                f.type("LEdit1", "бел");
                f.type("Edit5", "222100");
                f.leave("Edit5");
                // 222100 has one settlement, so leaving Edit5 fills the office, region, district
                // and settlement at once, and the choice list stays hidden.
                QCOMPARE(f.edit("Edit6")->text(), "ОПС БОРИСОВ-1");
                // On screen the region keeps a trailing blank, while the stored Obl_to checked
                // below has none.
                QCOMPARE(f.edit("Edit7")->text(), "МИНСКАЯ ");
                QCOMPARE(f.edit("Edit8")->text(), "БОРИСОВСКИЙ");
                QCOMPARE(f.edit("LEdit2")->text(), "БОРИСОВ");
                QVERIFY(!f.list("LEdit2List")->isVisible());

                f.edit("Edit5")->clear();
                f.type("Edit5", "231304");
                f.leave("Edit5");
                QListWidget* settlements = f.list("LEdit2List");
                // 231304 has two settlements, so the list is shown for a choice while the region
                // is already filled. Down then Return picks ГРЯДА and hides the list.
                QVERIFY(settlements->isVisible());
                QCOMPARE(settlements->count(), 2);
                QCOMPARE(f.edit("Edit7")->text(), "ГРОДНЕНСКАЯ ");
                QTest::keyClick(settlements, Qt::Key_Down);
                QTest::keyClick(settlements, Qt::Key_Return);
                QVERIFY(!settlements->isVisible());
                QCOMPARE(f.edit("LEdit2")->text(), "ГРЯДА");
                // Storing must add exactly one client and fill Ind_name, Tip_N "д.", Iso BY and
                // I_strana 1 for ГРЯДА, though only the settlement was chosen.
                f.click("BitBtn2");
            },
            [&] { QVERIFY(f.card->addClient(-1)); });
        QCOMPARE(f.clients(), before + 1);
        QCOMPARE(
            f.stored(f.idOf("ЛЕВЧЕНКО"), "Ind, Ind_name, Obl_to, Raion_to, Gor_to, Tip_N, Iso, I_strana"),
            "231304|ОПС СТАНЬКОВО|ГРОДНЕНСКАЯ|ВОЛКОВЫССКИЙ|ГРЯДА|д.|BY|1");

        // Abroad a postcode fills nothing.
        whileModal(
            [&](QDialog*) {
                // Outside the home country, leaving Edit5 fills neither the office nor the
                // settlement.
                f.type("LEdit1", "герм");
                f.type("Edit5", "222100");
                f.leave("Edit5");
                QCOMPARE(f.edit("Edit6")->text(), "");
                QCOMPARE(f.edit("LEdit2")->text(), "");
            },
            [&] { f.card->addClient(-1); });
    }

    void aStoredClientIsRefusedEvenByAnUnchangedEdit() {
        Fixture f;
        const int before = f.clients();
        whileModal(
            [&](QDialog* card) {
                f.type("Edit1", "иваненко");
                f.type("Edit2", "павел");
                f.click("BitBtn2");
                // A new card that repeats a stored surname and first name is refused with a
                // message. The card stays open, focus returns to Edit1, addClient returns false
                // and the count is unchanged.
                QCOMPARE(f.messenger.shown, QStringList{"У вас уже внесен клиент ИВАНЕНКО ПАВЕЛ !!!"});
                QVERIFY(card->isVisible());
                QVERIFY(f.edit("Edit1")->hasFocus());
            },
            [&] { QVERIFY(!f.card->addClient(-1)); });
        QCOMPARE(f.clients(), before);

        const qint64 id = f.idOf("ИВАНЕНКО");
        f.messenger.shown.clear();
        whileModal(
            [&](QDialog* card) {
                // When editing, BitBtn1 is disabled. BitBtn2 on an unchanged card is refused with
                // the full stored name, because the client would repeat itself.
                QVERIFY(!f.button("BitBtn1")->isEnabled());
                f.click("BitBtn2");
                QCOMPARE(f.messenger.shown,
                         QStringList{"У вас уже внесен клиент ИВАНЕНКО ПАВЕЛ СЕРГЕЕВИЧ!!!"});
                QVERIFY(card->isVisible());
                // Dropping a detail is a change: the client no longer repeats itself.
                f.edit("Edit11")->clear();
                // After Edit11 is cleared the save goes through, the card closes, no client is
                // added and Kv_to is stored empty.
                f.click("BitBtn2");
                QVERIFY(!card->isVisible());
            },
            [&] { QVERIFY(f.card->editClient(id)); });
        QCOMPARE(f.clients(), before);
        QCOMPARE(f.stored(id, "F_to, Kv_to, Ul_to, Tip_N"), "ИВАНЕНКО||ПЕРВОМАЙСКАЯ|г");
    }

    void nextKeepsTheAddressAndPhoneForTheNextClient() {
        Fixture f;
        const int before = f.clients();
        whileModal(
            [&](QDialog* card) {
                f.type("Edit1", "НОВАК");
                f.type("Edit2", "ИРИНА");
                f.type("LEdit1", "бел");
                f.type("Edit5", "222100");
                f.leave("Edit5");
                f.type("Edit12", "садовая");
                f.type("Edit10", "7");
                f.type("Edit13", "375291234567");
                // BitBtn1 stores the client at once, adding one row, and keeps the card open. It
                // clears only the three name fields, puts focus on Edit1, and keeps address, phone
                // and filled settlement.
                f.click("BitBtn1");
                QVERIFY(card->isVisible());
                QCOMPARE(f.clients(), before + 1);
                for (const char* name : {"Edit1", "Edit2", "Edit3"})
                    QVERIFY2(f.edit(name)->text().isEmpty(), name);
                QVERIFY(f.edit("Edit1")->hasFocus());
                QCOMPARE(f.edit("Edit12")->text(), "САДОВАЯ");
                QCOMPARE(f.edit("Edit13")->text(), "375291234567");
                QCOMPARE(f.edit("LEdit2")->text(), "БОРИСОВ");
                // A new name of the same family keeps the address on the card.
                f.type("Edit1", "новак");
                f.type("Edit2", "олег");
                QCOMPARE(f.edit("Edit12")->text(), "САДОВАЯ");
                QCOMPARE(f.edit("Edit5")->text(), "222100");
                // BitBtn2 stores the second client, so two НОВАК rows exist. Ordered by ID_kl,
                // they differ only in the first name.
                f.click("BitBtn2");
            },
            [&] { QVERIFY(f.card->addClient(-1)); });
        QCOMPARE(f.clients(), before + 2);
        QSqlQuery q =
            f.storage.exec("SELECT I_to, Ind, Gor_to, Ul_to, Dom_to, TEL_POL, Iso, Tip_N FROM Spo.KLIENT "
                           "WHERE F_to = 'НОВАК' ORDER BY ID_kl");
        QStringList rows;
        while (q.next()) {
            QStringList row;
            for (int k = 0; k < 8; ++k)
                row << q.value(k).toString();
            rows << row.join('|');
        }
        QCOMPARE(rows, QStringList({"ИРИНА|222100|БОРИСОВ|САДОВАЯ|7|375291234567|BY|г.",
                                    "ОЛЕГ|222100|БОРИСОВ|САДОВАЯ|7|375291234567|BY|г."}));
    }

    void vipIsStoredAsOneAndZero() {
        Fixture f;
        whileModal(
            [&](QDialog*) {
                f.type("Edit1", "ГОРДЕЕВ");
                f.card->findChild<QCheckBox*>("CBox1")->setChecked(true);
                f.click("BitBtn2");
            },
            [&] { f.card->addClient(-1); });
        const qint64 id = f.idOf("ГОРДЕЕВ");
        // A checked CBox1 is stored as "1". Reopening shows it checked, and unchecking it in an
        // edit stores "0".
        QCOMPARE(f.stored(id, "Vip"), "1");
        whileModal(
            [&](QDialog*) {
                QCheckBox* vip = f.card->findChild<QCheckBox*>("CBox1");
                QVERIFY(vip->isChecked());
                vip->setChecked(false);
                f.click("BitBtn2");
            },
            [&] { f.card->editClient(id); });
        QCOMPARE(f.stored(id, "Vip"), "0");
    }

    void theAccountGoesWithTheFieldThatShowsIt() {
        Fixture f;
        // ShowL_sh is set before the card is opened, and Edit15 is visible while it is kOn. Its
        // text is stored in L_sh.
        f.session.ShowL_sh = codes::kOn;
        whileModal(
            [&](QDialog*) {
                QVERIFY(f.edit("Edit15")->isVisible());
                f.type("Edit1", "ГОРДЕЕВ");
                f.type("Edit15", "777");
                f.click("BitBtn2");
            },
            [&] { f.card->addClient(-1); });
        const qint64 id = f.idOf("ГОРДЕЕВ");
        QCOMPARE(f.stored(id, "L_sh"), "777");

        // Without the field an edit keeps the stored account.
        f.session.ShowL_sh = codes::kOff;
        whileModal(
            [&](QDialog*) {
                // With ShowL_sh kOff, Edit15 is hidden. Saving an edit of the street keeps the
                // stored L_sh of 777.
                QVERIFY(!f.edit("Edit15")->isVisible());
                f.type("Edit12", "ЛЕСНАЯ");
                f.click("BitBtn2");
            },
            [&] { f.card->editClient(id); });
        QCOMPARE(f.stored(id, "L_sh, Ul_to"), "777|ЛЕСНАЯ");
    }

    void aPhoneHasTwelveDigitsOrNone() {
        Fixture f;
        whileModal(
            [&](QDialog* card) {
                QLineEdit* phone = f.edit("Edit13");
                f.type("Edit13", "+375 29-12");
                // Only digits are kept: "+375 29-12" becomes "3752912", 7 digits. Leaving with
                // that many is refused, and the focus stays on the phone.
                QCOMPARE(phone->text(), "3752912");
                f.leave("Edit13");
                QCOMPARE(f.messenger.shown, QStringList{reference_messages::kPhoneRefusal});
                QVERIFY(phone->hasFocus());
                // A click on "Ок" does not store it either.
                f.messenger.shown.clear();
                f.click("BitBtn2");
                QCOMPARE(f.messenger.shown, QStringList{reference_messages::kPhoneRefusal});
                QVERIFY(card->isVisible());
                f.messenger.shown.clear();
                f.type("Edit13", "345678901");
                // Typing on stops at 12 digits. The 7 already there plus "34567" give
                // "375291234567", and the rest, "8901", is dropped.
                QCOMPARE(phone->text(), "375291234567");
                f.leave("Edit13");
                phone->clear();
                phone->setFocus();
                // A full 12-digit phone and an empty one both leave without any message.
                f.leave("Edit13");
                QCOMPARE(f.messenger.shown, QStringList());
            },
            [&] { f.card->addClient(-1); });
    }

    void anAddresseeFromItemEntryGetsItsDirectionsCountry() {
        Fixture f;
        std::optional<qint64> id;
        whileModal(
            [&](QDialog* card) {
                // The addressee card opens as a new client with BitBtn1 disabled. "левченко "
                // arrives trimmed and upper-cased, with БЕЛАРУСЬ already set.
                QCOMPARE(card->windowTitle(), "Ввод нового клиента!   0");
                QVERIFY(!f.button("BitBtn1")->isEnabled());
                QCOMPARE(f.edit("Edit1")->text(), "ЛЕВЧЕНКО");
                QCOMPARE(f.edit("LEdit1")->text(), "БЕЛАРУСЬ");
                f.type("Edit5", "224001");
                f.leave("Edit5");
                QCOMPARE(f.edit("LEdit2")->text(), "БРЕСТ");
                f.click("BitBtn2");
            },
            [&] {
                id = f.card->addAddressee({"левченко ", "олег", "", "", "1", "0"});
            });
        // addAddressee returns the id of the stored client. The settlement filled from 224001 is
        // stored with Iso BY and I_strana 1.
        QVERIFY(id);
        QCOMPARE(f.stored(*id, "F_to, I_to, Strana, Iso, I_strana, Gor_to, Tip_N"),
                 "ЛЕВЧЕНКО|ОЛЕГ|БЕЛАРУСЬ|BY|1|БРЕСТ|г.");

        // Abroad the user picks the country, among those of the direction only.
        whileModal(
            [&](QDialog*) {
                QCOMPARE(f.edit("LEdit1")->text(), "");
                f.type("LEdit1", "рос");
                // Here the country starts empty and completes only to countries of the direction:
                // "рос" stays as typed while "герм" completes.
                QCOMPARE(f.edit("LEdit1")->text(), "РОС");
                f.edit("LEdit1")->clear();
                f.type("LEdit1", "герм");
                QCOMPARE(f.edit("LEdit1")->text(), "ГЕРМАНИЯ");
            },
            [&] {
                // The card is left without BitBtn2, so addAddressee returns no id.
                QVERIFY(!f.card->addAddressee({"SMITH", "ANNA", "", "", "3", ""}));
            });
    }
};

QTEST_MAIN(ClientCardTest)
#include "client_card_test.moc"
