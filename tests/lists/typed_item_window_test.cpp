/*
 * Checks the typed-address item window TForm8, both on its own and inside the main window. It
 * covers the postcode lookup that fills region, district, post office and settlement, country
 * completion by direction, the refusals on pricing or saving, the price shown and stored, and
 * which entry fields are enabled. Each Fixture opens the window over one list header the way the
 * list commands do: it sets ListMode, prepares a new or stored item and requires CountryV to
 * accept the list before showing it. The fixture also hands the window an IdleHandler whose
 * counters show which idle step ran. The last test walks three lists end to end and then checks
 * the list recalculation.
 */
#include "core/codes.h"
#include "core/session.h"
#include "core/storage.h"
#include "lists/item_record.h"
#include "lists/item_window_fixture.h"
#include "lists/list_commands.h"
#include "lists/list_header_dialog.h"
#include "lists/list_messages.h"
#include "lists/typed_item_entry.h"
#include "lists/typed_item_window.h"
#include "reference/reference_messages.h"
#include "support/main_window_fixture.h"
#include "widgets/idle_handler.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <memory>

namespace {

// A list of the installation data: number 1, dated 2 March 2026.
ListHeader list(int kind, int direction = codes::kDomestic, int npnoc = 0) {
    // The remaining header fields keep their defaults; tests set Dog and Oplata on the returned
    // copy where they matter.
    return {.List = 1, .Date = QDate(2026, 3, 2), .Pr = kind, .N_po = direction, .Npnoc = npnoc};
}

// The typed-address window, opened as the list commands open it.
struct Fixture : ItemWindowFixture<TForm8> {
    int idleSteps = 0;
    int clockShown = 0;
    // The first callback counts standard idle steps and the second counts clock updates, so a test
    // can tell which one the handler ran.
    IdleHandler idle{[this] { ++idleSteps; }, [this] { ++clockShown; }};

    explicit Fixture(const ListHeader& listHeader = list(2)) : ItemWindowFixture(listHeader) {
        // Handed over before the window is shown, so the idle test can see which step idle time
        // runs while the window is up.
        window->setIdleHandler(&idle);
    }
    // The window goes before the idle handler it was given.
    ~Fixture() { window.reset(); }
    // The mode is set before prepareNew, and CountryV must accept the list's kind and direction
    // before the window is shown.
    void openNew() {
        session.ListMode = codes::kAdding;
        prepareNew();
        QVERIFY(window->CountryV());
        show();
    }
    // Same order for a stored item, which is loaded by its row id.
    void openStored(qint64 id) {
        session.ListMode = codes::kEditing;
        prepareStored(id);
        QVERIFY(window->CountryV());
        show();
    }
};

} // namespace

class TypedItemWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { quietDropDownWarnings(); }

    // Postcode 247505 has three settlements. Leaving the field fills region, district and post
    // office and pops up the settlement list, which Escape closes without choosing.
    void aPostcodeWithSeveralSettlementsFillsTheAddressAndOffersThem() {
        Fixture f;
        f.openNew();
        // Within the country the country is fixed and its field disabled.
        QCOMPARE(f.control("LEdit1")->text(), "Республика Беларусь");
        QVERIFY(!f.control("LEdit1")->isEnabled());
        f.type("postcode", "247505");
        f.leave("postcode");
        // The field shows the region with a trailing space, while the stored Obl_to below has
        // none.
        QCOMPARE(f.text("region"), "ГОМЕЛЬСКАЯ ");
        QCOMPARE(f.text("district"), "СВЕТЛОГОРСКИЙ");
        QCOMPARE(f.text("postOffice"), "ОПС ОСТРОВ");
        QListWidget* settlements = f.control<QListWidget>("LEdit2List");
        QTRY_VERIFY(settlements->isVisible());
        QCOMPARE(settlements->count(), 3);
        QTest::keyClick(settlements, Qt::Key_Escape);

        // The settlement completes among the postcode's settlements; its type goes into the item.
        f.type("LEdit2", "л");
        QCOMPARE(f.text("LEdit2"), "ЛИПНИКИ");
        QCOMPARE(f.selected("LEdit2"), "ИПНИКИ");
        QCOMPARE(f.focused(), "LEdit2");
        f.type("surname", "Петров");
        f.type("weight", "20");
        f.click("ok");
        QVERIFY(f.messenger.shown.isEmpty());
        const QVariantMap item = f.item(1);
        QCOMPARE(item["Gor_to"].toString(), "ЛИПНИКИ");
        // The settlement's type goes to Tip_N, and the surname is stored upper-cased.
        QCOMPARE(item["Tip_N"].toString(), "д");
        QCOMPARE(item["Iso"].toString(), kHomeIso);
        QCOMPARE(item["To_str"].toString(), "Республика Беларусь");
        QCOMPARE(item["N_tpo"].toInt(), 0);
        QCOMPARE(item["Obl_to"].toString(), "ГОМЕЛЬСКАЯ");
        QCOMPARE(item["Ind"].toString(), "247505");
        QCOMPARE(item["F_to"].toString(), "ПЕТРОВ");
    }

    // Escape closes an untouched window at once. After typing it asks the drop question: refusing
    // keeps the window and the text, and confirming closes it without storing an item.
    void escapeAsksBeforeDroppingATypedAddress() {
        Fixture f;
        f.openNew();
        QTest::keyClick(f.window.get(), Qt::Key_Escape);
        QVERIFY(!f.window->isVisible()); // nothing typed: nothing to ask
        f.openNew();
        f.type("street", "ЛЕНИНА");
        f.messenger.answers = {false};
        QTest::keyClick(f.window.get(), Qt::Key_Escape);
        QCOMPARE(f.messenger.shown, QStringList{list_messages::kDropItemQuestion});
        QVERIFY(f.window->isVisible());
        QCOMPARE(f.text("street"), "ЛЕНИНА");
        f.messenger.answers = {true};
        QTest::keyClick(f.window.get(), Qt::Key_Escape);
        QVERIFY(!f.window->isVisible());
        QCOMPARE(f.items(), 0);
    }

    // Rows where leaving the postcode fills at most one settlement, so no list pops up. A single
    // settlement fills itself, while five digits, an unknown code and a list abroad fill nothing.
    void postcodesThatFillNothingOrOneSettlement_data() {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("postcode");
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("settlement");
        QTest::newRow("one settlement fills it") << codes::kDomestic << "231607"
                                                 << "ГРОДНЕНСКАЯ "
                                                 << "КАМЕНКА";
        QTest::newRow("five characters") << codes::kDomestic << "23160"
                                         << ""
                                         << "";
        QTest::newRow("unknown postcode") << codes::kDomestic << "999999"
                                          << ""
                                          << "";
        QTest::newRow("abroad") << codes::kCis << "231607"
                                << ""
                                << "";
    }
    void postcodesThatFillNothingOrOneSettlement() {
        QFETCH(int, direction);
        QFETCH(QString, postcode);
        QFETCH(QString, region);
        QFETCH(QString, settlement);
        // Every row uses kind 2; only the direction changes.
        Fixture f(list(2, direction));
        f.openNew();
        f.type("postcode", postcode);
        f.leave("postcode");
        QCOMPARE(f.text("region"), region);
        QCOMPARE(f.text("LEdit2"), settlement);
        // In no row does the settlement list pop up.
        QVERIFY(!f.control<QListWidget>("LEdit2List")->isVisible());
    }

    // In a CIS list the country field is enabled and completes against that direction's countries.
    void theCountryCompletesAmongTheCountriesOfTheDirection() {
        Fixture f(list(2, codes::kCis));
        f.openNew();
        QVERIFY(f.control("LEdit1")->isEnabled());
        f.type("LEdit1", "ар");
        QCOMPARE(f.text("LEdit1"), "Армения");
        QCOMPARE(f.selected("LEdit1"), "мения");
        // Backspace drops the completed tail and looks nothing up.
        f.key("LEdit1", Qt::Key_Backspace);
        QCOMPARE(f.text("LEdit1"), "Ар");

        // Far abroad offers no CIS country.
        Fixture far(list(2, codes::kFarAbroad));
        far.openNew();
        far.type("LEdit1", "арм");
        // "ар" completed to a far-abroad country; "м" then replaced its tail and nothing more completes.
        QCOMPARE(far.text("LEdit1"), "Арм");
        // The far-abroad completion list has no entry for the CIS country.
        QCOMPARE(far.control<QListWidget>("LEdit1List")->findItems("Армения", Qt::MatchExactly).size(), 0);
    }

    // Each row types some fields, presses one button, and names the first message and the field
    // that must get focus; "ok" in the focus column skips the focus check.
    void refusalsAndWhatTheyLeave_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("direction");
        QTest::addColumn<QStringList>("typed"); // field=text pairs
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // The expected message carries 100000, not the 200000 typed in the row that uses it.
        const QString tooHeavy = list_messages::weightTooLarge(list_messages::kWeightCaption, "100000");
        QTest::newRow("compute without a weight")
            << 2 << 1 << QStringList{"surname=А"} << "compute" << list_messages::kWeightMissing << "weight";
        QTest::newRow("ok without a surname")
            << 2 << 1 << QStringList{"weight=20"} << "ok" << list_messages::kSurnameMissing << "surname";
        QTest::newRow("next without a surname")
            << 2 << 1 << QStringList{"weight=20"} << "next" << list_messages::kSurnameMissing << "surname";
        QTest::newRow("a weight above the bound")
            << 2 << 1 << QStringList{"surname=А", "weight=200000"} << "ok" << tooHeavy << "weight";
        // Kind 3 allows cash on delivery and declared value; typing over the value with 50 puts it
        // below the 150 on delivery.
        QTest::newRow("declared value lowered below cash on delivery")
            << 3 << 1 << QStringList{"surname=А", "weight=20", "cashOnDelivery=150", "declaredValue=<50"}
            << "ok" << list_messages::valueBelowCashOnDelivery("50", "150") << "declaredValue";
        QTest::newRow("abroad without a known country")
            << 2 << 3 << QStringList{"surname=А", "weight=20", "LEdit1=ЪЪ"} << "ok"
            << list_messages::kCountryMissing << "LEdit1";
        // Kind 18 is refused with a message carrying the kind number, and no field focus is
        // checked for it.
        QTest::newRow("a kind the legacy pricing does not price")
            << 18 << 1 << QStringList{"surname=А", "weight=20", "phone=375291234567"} << "ok"
            << QStringLiteral("Проверьте правильность ввода!!! 18") << "ok";
        // Eleven digits are refused for the phone; the kind 18 row types twelve digits and is
        // refused for its kind instead.
        QTest::newRow("a phone of eleven digits")
            << 4 << 1 << QStringList{"surname=А", "weight=20", "phone=37529123456"} << "ok"
            << reference_messages::kPhoneRefusal << "phone";
    }
    void refusalsAndWhatTheyLeave() {
        QFETCH(int, kind);
        QFETCH(int, direction);
        QFETCH(QStringList, typed);
        QFETCH(QString, button);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        Fixture f(list(kind, direction));
        f.openNew();
        for (const QString& pair : typed) {
            // section(0, 0) gives the field name and section(1) everything after the first '=', so
            // the text may itself contain '='.
            const QString field = pair.section('=', 0, 0);
            QString text = pair.section('=', 1);
            // "<" first empties the field, as the operator types over it.
            if (text.startsWith('<')) {
                f.control(qPrintable(field))->selectAll();
                text = text.mid(1);
            }
            f.type(qPrintable(field), text);
        }
        // Messages raised while typing are cleared, so only the button's first message is
        // compared.
        f.messenger.shown.clear();
        f.click(qPrintable(button));
        // The brief wait lets queued events run before the message is read.
        QTest::qWait(5);
        QCOMPARE(f.messenger.shown.value(0), message);
        if (focus != "ok")
            QCOMPARE(f.focused(), focus);
        // Every refusal keeps the window open, stores nothing and leaves the price empty.
        QVERIFY(f.window->isVisible());
        QCOMPARE(f.items(), 0);
        QVERIFY(f.text("postage").isEmpty());
    }

    // The fixed-price kind is priced with no weight typed and shows no message.
    void kindNineIsPricedWithoutAWeight() {
        Fixture f(list(codes::kFixedPriceKind));
        f.openNew();
        f.click("compute");
        QVERIFY(f.messenger.shown.isEmpty());
        // An organisation's card: 0.72 at no discount, to whole tens 0.
        QCOMPARE(f.text("postage"), "0,00");
    }

    // Any changed input empties the price, and saving prices the item again with the inputs it
    // then has, not the last price shown.
    void aChangedInputTakesThePriceAwayAndSavingPricesAgain() {
        Fixture f;
        f.openNew();
        f.type("surname", "А");
        f.type("weight", "500");
        f.click("compute");
        // 24 steps beyond the first × 0.30 + 1.92 = 9.12, to whole tens 10.
        QCOMPARE(f.text("postage"), "10,00");
        // Typing "0" after "500" gives 5000 g, since the field keeps its text.
        f.type("weight", "0");
        QVERIFY(f.text("postage").isEmpty());
        f.click("compute");
        // 5000 g: 249 steps × 0.30 + 1.92 = 76.62 → 80.
        QCOMPARE(f.text("postage"), "80,00");
        // Kind 2 has no fragile surcharge: the box stays off.
        QVERIFY(!f.control<QCheckBox>("fragile")->isEnabled());
        // Choosing a registered notice also empties the price and enables the special marks group.
        choose(f.control<QComboBox>("notice"), codes::kRegisteredNotice);
        QVERIFY(f.text("postage").isEmpty());
        QVERIFY(f.control<QWidget>("specialMarksGroup")->isEnabled());
        f.click("ok");
        QVERIFY(f.messenger.shown.isEmpty());
        // Saved with the price of what it was saved with: 76.62 + notice 1.56 = 78.18 → 80.
        QCOMPARE(f.item(1)["Summa"].toDouble(), 80.0);
        QCOMPARE(f.item(1)["Uved"].toInt(), codes::kRegisteredNotice);
    }

    // Next saves the item and advances the number to 2. Weight, category, notice and country carry
    // over, while the surname is cleared and takes focus.
    void nextSavesAndCarriesWeightCategoryAndNotice() {
        Fixture f(list(2, codes::kCis));
        f.openNew();
        f.type("surname", "Иванов");
        f.type("LEdit1", "арм");
        choose(f.control<QComboBox>("category"), codes::kPriorityCategory);
        choose(f.control<QComboBox>("notice"), 1);
        f.type("weight", "45");
        f.click("next");
        QVERIFY(f.messenger.shown.isEmpty());
        const QVariantMap first = f.item(1);
        QCOMPARE(first["To_str"].toString(), "Армения");
        QCOMPARE(first["Iso"].toString(), "AM");
        QCOMPARE(first["Otpr"].toInt(), codes::kPriorityCategory);
        // 45 g priority: 3.60 → 0 in tens, + registration 2.40 + notice 1.60 = 4.00 → 0.
        QCOMPARE(first["Summa"].toDouble(), 0.0);
        QCOMPARE(f.text("itemNumber"), "2");
        QCOMPARE(f.text("weight"), "45");
        QCOMPARE(f.text("surname"), "");
        QCOMPARE(f.control<QComboBox>("category")->currentData().toInt(), codes::kPriorityCategory);
        QCOMPARE(f.control<QComboBox>("notice")->currentData().toInt(), 1);
        QCOMPARE(f.text("LEdit1"), "Армения");
        QCOMPARE(f.focused(), "surname");
        // reject closes the window but keeps the item already saved by next.
        f.window->reject();
        QCOMPARE(f.items(), 1);
    }

    // A trigger makes every insert into Spo abort, so saving fails with one message while the
    // window and the typed text stay; once the trigger is dropped, the same ok stores the item.
    void aFailingStoreKeepsTheWindowOpenWithEverythingTyped() {
        Fixture f;
        f.openNew();
        f.storage.exec("CREATE TRIGGER Dept.refuse_items BEFORE INSERT ON Spo BEGIN "
                       "SELECT RAISE(ABORT, 'no room'); END");
        f.type("surname", "Сидоров");
        f.type("weight", "20");
        f.click("ok");
        QCOMPARE(f.messenger.shown.size(), 1);
        QVERIFY(f.window->isVisible());
        // The surname is shown upper-cased even though the save failed.
        QCOMPARE(f.text("surname"), "СИДОРОВ");
        QCOMPARE(f.items(), 0);
        f.storage.exec("DROP TRIGGER Dept.refuse_items");
        f.click("ok");
        QCOMPARE(f.items(), 1);
    }

    // An item saved with postcode 231607, which has one settlement, is reopened by its row id.
    // Editing the street keeps the same row, the settlement and its type.
    void anEditedItemKeepsItsNumberAndSettlement() {
        Fixture f;
        f.openNew();
        f.type("surname", "Орлов");
        f.type("postcode", "231607");
        f.leave("postcode");
        f.type("weight", "20");
        f.click("ok");
        const qint64 id = f.storage.scalar("SELECT I_nom FROM Dept.Spo").toLongLong();

        f.openStored(id);
        QCOMPARE(f.text("surname"), "ОРЛОВ");
        QCOMPARE(f.text("LEdit2"), "КАМЕНКА");
        // Reopening shows the stored price.
        QCOMPARE(f.text("postage"), "0,00");
        f.type("street", "Лесная");
        f.click("ok");
        QVERIFY(f.messenger.shown.isEmpty());
        QCOMPARE(f.items(), 1);
        const QVariantMap item = f.item(1);
        QCOMPARE(item["I_nom"].toLongLong(), id);
        QCOMPARE(item["Ul_to"].toString(), "ЛЕСНАЯ");
        QCOMPARE(item["Gor_to"].toString(), "КАМЕНКА");
        QCOMPARE(item["Tip_N"].toString(), "аг");
    }

    // While the window is up, idle time updates the clock instead of running the standard step;
    // closing with cancel puts the standard handler back.
    void theIdleTimeIsTheClocksWhileTheWindowIsUp() {
        Fixture f;
        f.openNew();
        f.idle.run();
        QCOMPARE(f.clockShown, 1);
        QCOMPARE(f.idleSteps, 0);
        f.click("cancel");
        QVERIFY(f.idle.isStandard());
        f.idle.run();
        QCOMPARE(f.idleSteps, 1);
    }

    // Columns give the list's kind, contract, payment and Npnoc, then the expected enabling of
    // cash on delivery and declared value: 1 on, 0 off, -1 left as it was.
    void fieldEnablingFollowsTheListAndItsPayment_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("dog");
        QTest::addColumn<int>("oplata");
        QTest::addColumn<int>("npnoc");
        QTest::addColumn<int>("cashOnDelivery"); // -1: kept as it was
        QTest::addColumn<int>("declaredValue");
        QTest::newRow("value letter") << 3 << 0 << 0 << 0 << 1 << 1;
        QTest::newRow("registered letter") << 2 << 0 << 0 << 0 << 0 << 0;
        QTest::newRow("cash on delivery without value") << 2 << 0 << 0 << 1 << 1 << 0;
        QTest::newRow("contract, not paid by stamps") << 3 << 1 << 0 << 0 << -1 << -1;
        QTest::newRow("contract, paid by stamps") << 3 << 1 << 1 << 0 << 1 << 1;
    }
    void fieldEnablingFollowsTheListAndItsPayment() {
        QFETCH(int, kind);
        QFETCH(int, dog);
        QFETCH(int, oplata);
        QFETCH(int, npnoc);
        QFETCH(int, cashOnDelivery);
        QFETCH(int, declaredValue);
        ListHeader header = list(kind, codes::kDomestic, npnoc);
        header.Dog = dog;
        header.Oplata = oplata;
        // Kind 3 gets both entry flags, and every other kind gets neither.
        EntryFlags flags{.declaredValue = kind == 3, .cashOnDelivery = kind == 3};
        const TypedEntryEnabling enabling = typedEntryEnabling(flags, header);
        // An empty optional means the field is left as it was. Both expectations are -1 together
        // in the same row, so one branch checks both values.
        QCOMPARE(enabling.cashOnDelivery.has_value(), cashOnDelivery >= 0);
        QCOMPARE(enabling.declaredValue.has_value(), declaredValue >= 0);
        if (cashOnDelivery >= 0) {
            QCOMPARE(*enabling.cashOnDelivery, cashOnDelivery == 1);
            QCOMPARE(*enabling.declaredValue, declaredValue == 1);
        }
    }

    // CountryV is checked first as a free function, then through the window, where a refused list
    // shows the not-processed message and CountryV returns false.
    void expressAndParcelsAbroadAreNotEntered() {
        QCOMPARE(CountryV(codes::kExpressKind, codes::kCis), CountryRule::NotProcessed);
        QCOMPARE(CountryV(codes::kParcelKind, codes::kFarAbroad), CountryRule::NotProcessed);
        QCOMPARE(CountryV(codes::kParcelKind, codes::kDomestic), CountryRule::HomeCountry);
        QCOMPARE(CountryV(2, codes::kCis), CountryRule::ChooseAbroad);
        Fixture f(list(codes::kExpressKind, codes::kCis));
        // Prepared directly rather than through openNew, whose CountryV check would fail for this
        // list.
        f.window->prepare(newItemRecord(f.storage, f.session, f.header), f.header,
                          list_messages::kNewItemCaption);
        QVERIFY(!f.window->CountryV());
        QCOMPARE(f.messenger.shown, QStringList{list_messages::kNotProcessed});
    }

    // The operator's road with the addressee control off: three lists (within the country, the CIS, far
    // abroad), an item with a typed address in each, priced in tens at entry, then re-priced by the list
    // recalculation in kopecks with VAT. Sample tariffs of kind 2 (registered letter), an organisation
    // without discount, VAT 20 %.
    void theTypicalRoadWithTypedAddresses() {
        // With Prn_name set to 1, the session starts with NoAdrControl on, so the items commands
        // open the typed-address window.
        MainWindowFixture f([](Storage& s) { s.exec("UPDATE Spo.FIRM_N SET Prn_name = 1"); });
        QCOMPARE(f.window->session().NoAdrControl, codes::kOn);
        f.trigger("N3");
        // Same steps as the view fixture's command, except that a hidden entry fails the test
        // instead of throwing.
        auto command = [&](int grid, const char* name) {
            QApplication::setActiveWindow(f.window.get());
            f.grid(grid)->setFocus();
            f.window->IdleProc();
            QAction* action = f.action(name);
            QVERIFY2(action->isVisible(), name);
            action->trigger();
        };
        auto type = [](QWidget* w, const char* field, const QString& text) {
            auto* edit = w->findChild<QLineEdit*>(field);
            edit->setFocus();
            typeText(edit, text);
        };
        auto click = [](QWidget* w, const char* button) {
            QTest::mouseClick(w->findChild<QPushButton*>(button), Qt::LeftButton);
        };
        auto postage = [](QWidget* w) { return w->findChild<QLineEdit*>("postage")->text(); };
        // Each new list takes kind 2 and the given direction and becomes current, so the next
        // items command works on it.
        auto newList = [&](int direction) {
            QVERIFY(whileModal<TForm6>([&] { command(2, "N9"); },
                                       [&](TForm6& header) {
                                           choose(header.findChild<QComboBox*>("LEdit1"), 2);
                                           choose(header.findChild<QComboBox*>("LEdit2"), direction);
                                           click(&header, "BitBtn1");
                                       }));
        };

        // Within the country, to a settlement of a postcode with several: 500 g with a registered notice.
        // Tens: 24 steps beyond the first × 0.30 + 1.92 + notice 1.56 = 10.68 → 10.
        newList(codes::kDomestic);
        QVERIFY(whileModal<TForm8>([&] { command(3, "N9"); },
                                   [&](TForm8& entry) {
                                       QCOMPARE(entry.windowTitle(), list_messages::kNewItemCaption);
                                       type(&entry, "surname", "Ковалев");
                                       type(&entry, "postcode", "247505");
                                       // Tab leaves the postcode field, which fills the
                                       // settlements and shows their list; Down and Return then
                                       // pick a settlement from it.
                                       QTest::keyClick(entry.findChild<QLineEdit*>("postcode"), Qt::Key_Tab);
                                       auto* settlements = entry.findChild<QListWidget*>("LEdit2List");
                                       QTRY_VERIFY(settlements->isVisible());
                                       QTest::keyClick(settlements, Qt::Key_Down);
                                       QTest::keyClick(settlements, Qt::Key_Return);
                                       QCOMPARE(entry.findChild<QLineEdit*>("LEdit2")->text(), "ОЛЬШАНЫ");
                                       type(&entry, "street", "Садовая");
                                       type(&entry, "house", "7");
                                       choose(entry.findChild<QComboBox*>("notice"), 2);
                                       type(&entry, "weight", "500");
                                       click(&entry, "compute");
                                       QCOMPARE(postage(&entry), "10,00");
                                       // Next saves the item and offers number 2, and cancel then
                                       // closes without a second item.
                                       click(&entry, "next");
                                       QCOMPARE(entry.findChild<QLineEdit*>("itemNumber")->text(), "2");
                                       click(&entry, "cancel");
                                   }));
        // To the CIS: 1000 g simple. Tens: range price 15.40 → 20, + registration 2.40 = 22.40 → 20.
        newList(codes::kCis);
        QVERIFY(whileModal<TForm8>([&] { command(3, "N9"); },
                                   [&](TForm8& entry) {
                                       type(&entry, "surname", "Саркисян");
                                       type(&entry, "LEdit1", "Арм");
                                       QCOMPARE(entry.findChild<QLineEdit*>("LEdit1")->text(), "Армения");
                                       choose(entry.findChild<QComboBox*>("category"),
                                              codes::kSimpleCategory);
                                       type(&entry, "weight", "1000");
                                       click(&entry, "compute");
                                       QCOMPARE(postage(&entry), "20,00");
                                       click(&entry, "next");
                                       click(&entry, "cancel");
                                   }));
        // Far abroad, completed from "Австри": 2000 g priority. Tens: 54.00 → 50, + registration 3.10 =
        // 53.10 → 50.
        newList(codes::kFarAbroad);
        QVERIFY(whileModal<TForm8>([&] { command(3, "N9"); },
                                   [&](TForm8& entry) {
                                       type(&entry, "surname", "Мюллер");
                                       type(&entry, "LEdit1", "австри");
                                       QCOMPARE(entry.findChild<QLineEdit*>("LEdit1")->text(), "Австрия");
                                       choose(entry.findChild<QComboBox*>("category"),
                                              codes::kPriorityCategory);
                                       type(&entry, "weight", "2000");
                                       click(&entry, "compute");
                                       QCOMPARE(postage(&entry), "50,00");
                                       click(&entry, "ok");
                                   }));
        QVERIFY(f.messenger.shown.isEmpty());

        // For each list: its number, the stored country, ISO code and settlement, and the amount
        // after entry and after recalculation.
        struct Expected {
            int list;
            QString country, iso, settlement;
            double entered, recalculated;
        };
        // Recalculated in kopecks with the per-item fee 0.10 and VAT 20 %:
        // within the country 7.20 + 1.92 + 0.10 + 1.56 = 10.78, VAT 2.156 → 2.16: 12.94;
        // the CIS 0.10 + 15.40 + 2.40 = 17.90, VAT 3.58: 21.48;
        // far abroad 0.10 + 54.00 + 3.10 = 57.20, VAT 11.44: 68.64.
        const Expected expected[] = {{1, "Республика Беларусь", "BY", "ОЛЬШАНЫ", 10, 12.94},
                                     {2, "Армения", "AM", "", 20, 21.48},
                                     {3, "Австрия", "AT", "", 50, 68.64}};
        // Each list must hold exactly one item, numbered 1, and the list amount must equal that
        // item's sum.
        auto check = [&](bool recalculated) {
            for (const Expected& e : expected) {
                QSqlQuery q = f.storage.exec(
                    "SELECT To_str, Iso, ifnull(Gor_to, ''), Summa, Nom FROM Dept.Spo WHERE List = ?",
                    {e.list});
                QVERIFY(q.next());
                QCOMPARE(q.value(0).toString(), e.country);
                QCOMPARE(q.value(1).toString(), e.iso);
                QCOMPARE(q.value(2).toString(), e.settlement);
                QCOMPARE(q.value(3).toDouble(), recalculated ? e.recalculated : e.entered);
                QCOMPARE(q.value(4).toInt(), 1);
                QVERIFY(!q.next());
                QCOMPARE(f.storage.scalar("SELECT Amount FROM Dept.List WHERE List = ?", {e.list}).toDouble(),
                         recalculated ? e.recalculated : e.entered);
            }
        };
        check(false);
        // N26 recalculates each list in turn; grid rows 0 to 2 are lists 1 to 3.
        for (int row = 0; row < 3; ++row) {
            f.grid(2)->setCurrentIndex(f.grid(2)->model()->index(row, 1));
            command(2, "N26");
        }
        // Recalculation shows no message.
        QVERIFY(f.messenger.shown.isEmpty());
        check(true);
    }
};

QTEST_MAIN(TypedItemWindowTest)
#include "typed_item_window_test.moc"
