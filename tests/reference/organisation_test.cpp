/*
 * Tests the organisation record: CloseForm's checks and their order, storing and deleting through
 * Organisations, and applyOrganisation copying switches into a Session. Each test opens its own
 * copy of the installation data, which holds one FIRM_N row.
 */
#include "core/errors.h"
#include "core/session.h"
#include "core/storage.h"
#include "reference/organisation.h"
#include "reference/reference_messages.h"
#include "support/test_data.h"

#include <gtest/gtest.h>

namespace {

struct OrganisationTest : ::testing::Test {
    TestData data;
    Storage storage;
    void SetUp() override { storage.openAll(data.dataPath()); }
    // Takes the lowest rowid, so after that row is deleted the next row becomes first.
    qint64 firstRow() {
        return storage.scalar("SELECT rowid FROM Spo.FIRM_N ORDER BY rowid LIMIT 1").toLongLong();
    }
};

// The smallest card that passes every check: a 9-digit УНН, a name, a postcode and a 28-character
// account.
Organisation valid() {
    Organisation o;
    o.UNN = "123456789";
    o.Firm_N = "ОАО ПРИМЕР";
    o.Ind = "220001";
    o.A_count = QString(28, '1');
    return o;
}

// CloseForm trims texts and returns only the first failed check, with the field to focus.
// "12345678 " is 8 digits after trimming. Clearing both УНН and name reports УНН, and clearing
// postcode and account reports the postcode. Discounts use a decimal comma and must lie from 0 to
// 100 inclusive, so "0,0" passes and "100,5" fails.
TEST_F(OrganisationTest, ChecksRunInOrderOnTrimmedTexts) {
    struct Case {
        const char* what;
        std::function<void(Organisation&)> change;
        QString message; // empty: accepted
        // The default field is compared only when a refusal occurs, so accepted cases can leave it
        // out.
        OrganisationField field = OrganisationField::UNN;
    };
    const Case cases[] = {
        {"valid", [](Organisation&) {}, {}},
        {"УНН of 8", [](Organisation& o) { o.UNN = "12345678 "; }, reference_messages::kUnnWrong,
         OrganisationField::UNN},
        {"УНН first of all", [](Organisation& o) { o.UNN.clear(), o.Firm_N.clear(); },
         reference_messages::kUnnWrong, OrganisationField::UNN},
        {"blank name", [](Organisation& o) { o.Firm_N = "  "; }, reference_messages::kNameMissing,
         OrganisationField::Firm_N},
        {"no postcode", [](Organisation& o) { o.Ind.clear(), o.A_count.clear(); },
         reference_messages::kPostcodeMissing, OrganisationField::Ind},
        {"account of 27", [](Organisation& o) { o.A_count = QString(27, '1') + ' '; },
         reference_messages::kAccountWrong, OrganisationField::A_count},
        {"discount above 100", [](Organisation& o) { o.P_discount = "100,5"; },
         reference_messages::kDiscountWrong, OrganisationField::P_discount},
        {"discount not a number", [](Organisation& o) { o.P_discount = "1,2,3"; },
         reference_messages::kDiscountWrong, OrganisationField::P_discount},
        {"discount zero", [](Organisation& o) { o.P_discount = "0,0"; }, {}},
        {"discount", [](Organisation& o) { o.P_discount = "12,5"; }, {}},
        {"short phone", [](Organisation& o) { o.TEL_OTPR = "37517"; }, reference_messages::kPhoneRefusal,
         OrganisationField::TEL_OTPR},
        {"full phone", [](Organisation& o) { o.TEL_OTPR = "375170000001"; }, {}},
    };
    for (const Case& c : cases) {
        Organisation o = valid();
        c.change(o);
        std::optional<OrganisationRefusal> refusal = CloseForm(o);
        EXPECT_EQ(refusal ? refusal->message : QString(), c.message) << c.what;
        if (refusal) {
            EXPECT_EQ(refusal->field, c.field) << c.what;
        }
    }
}

// NdsTar and OCC_TEL are set outside the card. Storing must leave them at 1, so their sum stays 2,
// and Kv_to keeps its sample value. The discount loads as "0" and is stored back in the card's
// comma form.
TEST_F(OrganisationTest, StoringKeepsTheFieldsTheCardDoesNotShow) {
    Organisations organisations(storage);
    storage.exec("UPDATE Spo.FIRM_N SET NdsTar = 1, OCC_TEL = 1");
    Organisation o = *organisations.load(firstRow());
    EXPECT_EQ(o.UNN, "999000001");
    EXPECT_EQ(o.P_discount, "0");
    o.P_discount = "12,5";
    o.S_Dogovor = true;
    organisations.store(o, firstRow());
    Organisation stored = *organisations.load(firstRow());
    EXPECT_EQ(stored.P_discount, "12,5");
    EXPECT_TRUE(stored.S_Dogovor);
    // The table holds one row, so a query without WHERE reads that row.
    EXPECT_EQ(storage.scalar("SELECT NdsTar + OCC_TEL FROM Spo.FIRM_N").toInt(), 2);
    EXPECT_EQ(storage.scalar("SELECT Kv_to FROM Spo.FIRM_N").toString(), "101");
}

// Deleting the only row throws UserError and leaves it in place. Once a second row is added, the
// first can be deleted, and the added row then has the lowest rowid.
TEST_F(OrganisationTest, TheLastRecordIsNeverDeleted) {
    Organisations organisations(storage);
    EXPECT_THROW(organisations.remove(firstRow()), UserError);
    EXPECT_EQ(organisations.count(), 1);
    const qint64 second = organisations.store(valid(), std::nullopt);
    organisations.remove(firstRow());
    EXPECT_EQ(organisations.count(), 1);
    EXPECT_EQ(firstRow(), second);
}

// S_Dogovor reaches vipContract, Prn_name reaches NoAdrControl, and L_sh reaches AutoL_sh. With
// L_sh on, the next account number is also computed.
TEST_F(OrganisationTest, SwitchesReachTheRunningProgram) {
    Session session;
    Organisation o = valid();
    o.S_Dogovor = true;
    o.Prn_name = 1;
    o.L_sh = 1;
    applyOrganisation(o, storage, session);
    EXPECT_TRUE(session.vipContract);
    EXPECT_EQ(session.NoAdrControl, 1);
    EXPECT_EQ(session.AutoL_sh, 1);
    // Thirteen sample clients with accounts from 100001: the next is 14.
    EXPECT_EQ(session.NextL_sh.text, "14");

    o.L_sh = 0;
    o.Prn_name = 0;
    // NextL_sh is cleared so the second call can show that no number is computed while L_sh is 0.
    session.NextL_sh = {};
    applyOrganisation(o, storage, session);
    EXPECT_EQ(session.AutoL_sh, 0);
    EXPECT_EQ(session.NoAdrControl, 0);
    EXPECT_EQ(session.NextL_sh.text, "");
}

} // namespace
