/*
 * Tests client lookup, completion, duplicate detection, storing and postcode lookup against a
 * fresh copy of the installation data that SetUp opens for each test. Cases are prepared by
 * writing Spo.KLIENT directly through Storage, then calling Klient_Lsh, ClientLookup or Clients.
 * Several expectations depend on sample rows in that data, such as ИВАНЕНКО, СИДОРЕНКО and
 * КОВАЛЕНКО. Account numbering reports its result through a Session, while the other calls return
 * their results.
 */
#include "core/errors.h"
#include "core/session.h"
#include "core/storage.h"
#include "reference/client_lookup.h"
#include "reference/clients.h"
#include "reference/reference_messages.h"
#include "support/test_data.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// TestData is declared before Storage, so it is built first and destroyed last; the store closes
// before the temporary folder holding its files is removed.
struct ClientsTest : ::testing::Test {
    TestData data;
    Storage storage;
    void SetUp() override { storage.openAll(data.dataPath()); }

    // Each row gets a surname made from its account so it is a complete client. An empty list
    // leaves the table empty, which is the case where numbering must start at 1.
    void setAccounts(const QStringList& accounts) {
        storage.exec("DELETE FROM Spo.KLIENT");
        for (const QString& account : accounts)
            storage.exec("INSERT INTO Spo.KLIENT (L_sh, F_to) VALUES (?, ?)", {account, "КЛИЕНТ " + account});
    }

    // A card for the stored sample client ИВАНЕНКО ПАВЕЛ СЕРГЕЕВИЧ with the given fields changed.
    ClientCard ivanenko() {
        ClientCard card;
        card.surname = "Иваненко";
        card.firstName = "ПАВЕЛ";
        card.patronymic = "СЕРГЕЕВИЧ";
        // The country row is read through Clients so it matches the stored row exactly. The
        // mixed-case surname shows that matching folds case, because "the same client" is still
        // expected to be found.
        card.countryRow = Clients(storage).countryByIso("BY");
        card.country = "БЕЛАРУСЬ";
        card.postcode = "222100";
        card.postOffice = "ОПС БОРИСОВ-1";
        card.settlement = "БОРИСОВ";
        card.region = "МИНСКАЯ";
        card.district = "БОРИСОВСКИЙ";
        card.street = "ПЕРВОМАЙСКАЯ";
        card.house = "8";
        card.flat = "41";
        card.phone = "375290100003";
        card.Tip_N = "г";
        return card;
    }
    // Matches the stored upper-case surname exactly. The test that adds a second ИВАНЕНКО calls
    // this before the insert, so the query returns the sample row.
    qint64 ivanenkoId() {
        return storage.scalar("SELECT ID_kl FROM Spo.KLIENT WHERE F_to = 'ИВАНЕНКО'").toLongLong();
    }
};

// The search starts at the client count plus one and steps past taken numbers. For 1,2,3,6,7 the
// count is 5, so 6 and 7 are tried and found taken, giving 8. For 60..64 it starts at 6, which is
// free because "60" is not "6". An empty table gives 1.
TEST_F(ClientsTest, NextAccountNumberIsTheFirstFreeOneFromTheCountOnAndComparesExactly) {
    struct Case {
        QStringList accounts;
        int expected;
    };
    const Case cases[] = {
        {{"1", "2", "3", "4", "5"}, 6},
        {{"1", "2", "3", "6", "7"}, 8},
        // "60" does not take 6, whatever the list header left in the search options.
        {{"60", "61", "62", "63", "64"}, 6},
        {{}, 1},
    };
    for (const Case& c : cases) {
        setAccounts(c.accounts);
        Session session;
        // Both search options are switched on. If they loosened the comparison, "60" would count
        // as taking 6 and the third case would not give 6.
        session.LocateOpt = {true, true};
        Klient_Lsh(storage, session);
        // The streamed account list names the failing case.
        EXPECT_EQ(session.NextL_sh.number, c.expected) << c.accounts.join(',').toStdString();
        EXPECT_EQ(session.NextL_sh.text, QString::number(c.expected));
    }
}

// Rows with NULL first names or patronymics check that completion treats a missing name as empty.
// ПЯ is a prefix of the other ПЯ… surnames, so it tests ordering and range ends together.
TEST_F(ClientsTest, CompletionIgnoresCaseMatchesByPrefixAndTakesTheAlphabeticallyFirst) {
    // Names are stored in upper case, as the card enters them; the typed text is folded.
    storage.exec("INSERT INTO Spo.KLIENT (F_to, I_to, O_to) VALUES ('ПЯТКИН', 'ЯН', NULL), ('ПЯТКОВ', 'ЯН', "
                 "'ЯНОВИЧ'), "
                 "('ПЯТЬ', NULL, NULL), ('ПЯ', 'ЁЖИК', NULL)");
    ClientLookup lookup(storage);
    struct Case {
        QString typed;
        QString expected; // empty: no hit
    };
    const Case surnames[] = {
        {"ко", "КОВАЛЕНКО"},
        {"КОЗ", "КОЗЛОВ"},
        {"mu", "MUELLER"},
        {"пятко", "ПЯТКОВ"},
        // The last letter of the alphabet: the range must still end right after it.
        {"пя", "ПЯ"},
        {"ПЯТЬ", "ПЯТЬ"},
        {"ПЯТЬЯ", ""},
        {"Щ", ""},
        {"ООО ", "ООО ПРИМЕР-ТОРГ"},
    };
    // A missing hit is compared as an empty string, which matches the cases that expect no
    // completion.
    for (const Case& c : surnames) {
        std::optional<NameCompletion> hit = lookup.surname(c.typed);
        EXPECT_EQ(hit ? hit->text : QString(), c.expected) << c.typed.toStdString();
    }
    // The first argument is a surname prefix and the second the typed first name, folded to upper
    // case: "ПЯТК" covers ПЯТКИН and ПЯТКОВ, both with ЯН.
    EXPECT_EQ(lookup.firstName("ПЯТК", "я")->text, "ЯН");
    // Ё folds to its own capital and is not treated as Е, so "ё" reaches ЁЖИК.
    EXPECT_EQ(lookup.firstName("ПЯ", "ё")->text, "ЁЖИК");
    // ПЯТКИН's only first name is ЯН, so "Б" has nothing to complete.
    EXPECT_FALSE(lookup.firstName("ПЯТКИН", "Б"));
    EXPECT_EQ(lookup.patronymic("ПЯТКОВ", "ЯН", "")->text, "ЯНОВИЧ");
    // ПЯТКИН comes first and has no patronymic.
    EXPECT_EQ(lookup.patronymic("ПЯТК", "ЯН", "")->text, "");
    // Typing "я" skips ПЯТКИН's empty patronymic and reaches ЯНОВИЧ.
    EXPECT_EQ(lookup.patronymic("ПЯТК", "ЯН", "я")->text, "ЯНОВИЧ");

    EXPECT_EQ(lookup.country("бел")->ISO, "BY");
    // The second argument narrows the match. The same search can therefore find a country for one
    // prefix and nothing for another.
    EXPECT_EQ(lookup.country("Р", "2")->ISO, "RU");
    EXPECT_FALSE(lookup.country("ГЕРМ", "2"));
    EXPECT_EQ(lookup.settlement("бор")->Name, "Борисов");
    // A postcode limits settlements to those under it. 231304 includes Гряда, as the postcode test
    // shows, but nothing that begins with "бор".
    EXPECT_EQ(lookup.settlement("г", "231304")->Name, "Гряда");
    EXPECT_FALSE(lookup.settlement("бор", "231304"));
}

// Reads the detail column (index 3) of SQLite's EXPLAIN QUERY PLAN for the completion query. Range
// and order use the same ifnull expressions, so the KLIENT_names index can serve both. A TEMP
// B-TREE step would mean a separate sort. The empty prefix checks the open lower bound, and the
// upper bound raises the last letter, as "ИВ" becomes "ИГ".
TEST_F(ClientsTest, NameCompletionWalksTheFoldedNamesIndex) {
    for (const char* typed : {"ИВ", ""}) {
        QSqlQuery plan = storage.exec("EXPLAIN QUERY PLAN SELECT ID_kl, F_to FROM Spo.KLIENT WHERE "
                                      "ifnull(F_to, '') >= ? AND ifnull(F_to, '') < ? "
                                      "ORDER BY ifnull(F_to, ''), ifnull(I_to, ''), ifnull(O_to, ''), ID_kl "
                                      "LIMIT 1",
                                      {QString(typed), QString("ИГ")});
        QStringList steps;
        while (plan.next())
            steps << plan.value(3).toString();
        EXPECT_TRUE(steps.join('\n').contains("USING INDEX KLIENT_names")) << steps.join('\n').toStdString();
        EXPECT_FALSE(steps.join('\n').contains("TEMP B-TREE")) << steps.join('\n').toStdString();
    }
}

// Without an id to exclude, a card counts as a duplicate when each field it fills begins the
// stored value, ignoring case and surrounding blanks. Empty fields match anything. A longer
// surname, another flat or country, VIP or an account that does not begin the stored one all
// prevent a match.
TEST_F(ClientsTest, AStoredClientIsFoundByAnyCardItBeginsWith) {
    Clients clients(storage);
    // Looked up once and captured by reference in the "another country" lambda.
    const std::optional<CountryRow> russia = clients.countryByIso("RU");
    struct Case {
        const char* what;
        std::function<void(ClientCard&)> change;
        bool duplicate;
    };
    const Case cases[] = {
        {"the same client", [](ClientCard&) {}, true},
        {"fewer details", [](ClientCard& c) { c.flat.clear(), c.street.clear(), c.phone.clear(); }, true},
        {"shorter texts, other case", [](ClientCard& c) { c.surname = "иван", c.street = "Перво"; }, true},
        {"no country chosen", [](ClientCard& c) { c.countryRow.reset(), c.country.clear(); }, true},
        {"another flat", [](ClientCard& c) { c.flat = "42"; }, false},
        {"a longer name", [](ClientCard& c) { c.surname = "ИВАНЕНКОВ"; }, false},
        {"VIP", [](ClientCard& c) { c.vip = true; }, false},
        {"another country", [&](ClientCard& c) { c.countryRow = russia; }, false},
        {"an account the client lacks", [](ClientCard& c) { c.withAccount = true, c.account = "9"; }, false},
        {"its account", [](ClientCard& c) { c.withAccount = true, c.account = " 10000 "; }, true},
    };
    for (const Case& c : cases) {
        ClientCard card = ivanenko();
        c.change(card);
        // Only presence is checked here; the returned id is tested in the next test.
        EXPECT_EQ(clients.findDuplicate(card, std::nullopt).has_value(), c.duplicate) << c.what;
    }
}

// Passing the edited client's id makes an unchanged card return that id, so the card refuses
// itself. A card with a field cleared or shortened returns nothing, because the only client it
// begins is the one being edited.
TEST_F(ClientsTest, AnEditedClientRefusesItselfOnlyWhenLeftUnchanged) {
    Clients clients(storage);
    const qint64 id = ivanenkoId();
    EXPECT_EQ(clients.findDuplicate(ivanenko(), id), id);

    ClientCard withoutFlat = ivanenko();
    withoutFlat.flat.clear();
    EXPECT_FALSE(clients.findDuplicate(withoutFlat, id));
    ClientCard shorterStreet = ivanenko();
    shorterStreet.street = "ПЕРВОМАЙСК";
    EXPECT_FALSE(clients.findDuplicate(shorterStreet, id));

    // Another client the edit would repeat still counts.
    storage.exec("INSERT INTO Spo.KLIENT (F_to, I_to) VALUES ('ИВАНЕНКО', 'ПАВЕЛ')");
    // Only the two names are filled, so it matches the inserted bare row, which is not the edited
    // client.
    ClientCard namesOnly;
    namesOnly.surname = "ИВАНЕНКО";
    namesOnly.firstName = "ПАВЕЛ";
    EXPECT_TRUE(clients.findDuplicate(namesOnly, id));
}

// Updating the sample client must return the same id. Names and the country are trimmed and
// upper-cased, while the house number is only trimmed ("2b" keeps its case). Iso and I_strana come
// from the chosen country row. The account and e-mail address, which the card leaves empty, stay
// as stored.
TEST_F(ClientsTest, StoringKeepsWhatTheCardDoesNotShow) {
    Clients clients(storage);
    const qint64 id = storage.scalar("SELECT ID_kl FROM Spo.KLIENT WHERE F_to = 'СИДОРЕНКО'").toLongLong();
    ClientCard card;
    card.surname = " сидоренко ";
    card.firstName = "анна";
    card.countryRow = clients.countryByIso("BY");
    card.country = "беларусь";
    card.house = " 2b ";
    card.vip = true;
    EXPECT_EQ(clients.store(card, id), id);
    ClientRecord stored = *clients.load(id);
    EXPECT_EQ(stored.F_to, "СИДОРЕНКО");
    EXPECT_EQ(stored.I_to, "АННА");
    EXPECT_EQ(stored.Strana, "БЕЛАРУСЬ");
    EXPECT_EQ(stored.Dom_to, "2b");
    EXPECT_EQ(stored.Iso, "BY");
    EXPECT_EQ(stored.I_strana, 1);
    EXPECT_EQ(stored.Vip, 1);
    EXPECT_EQ(stored.L_sh, "100004");
    EXPECT_EQ(storage.scalar("SELECT EL_ADR FROM Spo.KLIENT WHERE ID_kl = ?", {id}).toString(),
              "anna.s@mail.example");

    // A new client gets no account unless the card shows the field.
    card.surname = "НОВИКОВ";
    // withAccount is left false, so the new row's L_sh is NULL rather than an empty or computed
    // number.
    const qint64 added = clients.store(card, std::nullopt);
    EXPECT_TRUE(storage.scalar("SELECT L_sh FROM Spo.KLIENT WHERE ID_kl = ?", {added}).isNull());

    // After removal, storing to that id must throw UserError with kClientGone instead of creating
    // the row again.
    clients.remove(added);
    EXPECT_FALSE(clients.load(added));
    try {
        clients.store(card, added);
        ADD_FAILURE() << "a deleted client was stored over";
    } catch (const UserError& e) {
        EXPECT_EQ(e.message(), reference_messages::kClientGone);
    }
}

// One postcode gives its post office, region, district and settlements, and Tip_N maps a
// settlement's Soato to its short type. The expected region keeps its trailing blank exactly as
// stored.
TEST_F(ClientsTest, APostcodeGivesItsPostOfficeRegionDistrictAndSettlements) {
    Clients clients(storage);
    PostcodeAddress one = clients.postcode("222100");
    EXPECT_EQ(one.postOffice, "ОПС Борисов-1");
    EXPECT_EQ(one.region, "Минская ");
    EXPECT_EQ(one.district, "Борисовский");
    ASSERT_EQ(one.settlements.size(), 1);
    EXPECT_EQ(clients.Tip_N(one.settlements[0].Soato), "г.");

    PostcodeAddress several = clients.postcode("231304");
    ASSERT_EQ(several.settlements.size(), 2);
    EXPECT_EQ(several.settlements[1].Name, "Гряда");
    EXPECT_EQ(clients.Tip_N(several.settlements[1].Soato), "д.");

    // A region written without a blank gives none; an unknown postcode gives nothing.
    EXPECT_EQ(clients.postcode("220001").region, "");
    EXPECT_TRUE(clients.postcode("999999").settlements.isEmpty());
    EXPECT_EQ(clients.Tip_N("0"), "");
}

} // namespace
