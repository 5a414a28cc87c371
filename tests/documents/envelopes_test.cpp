/*
 * Google Test cases for composing envelope texts from the store, for the envelope layout file, for
 * S10 item identifiers and their ranges, and for Code 128 bar codes. EnvelopesTest seeds list 4
 * and adds items built from domesticItem with chosen fields changed. Composed envelopes are
 * compared both with golden text files and rule by rule. IdentifierSaveTest creates a list and
 * saves items through NextSpo as the entry window does, so identifier ranges are exercised along
 * the saving path.
 */
#include "core/codec.h"
#include "core/errors.h"
#include "core/session.h"
#include "core/storage.h"
#include "document_fixture.h"
#include "documents/barcode.h"
#include "documents/envelope_layout.h"
#include "documents/envelopes.h"
#include "documents/item_identifiers.h"
#include "lists/item_record.h"
#include "lists/item_save.h"
#include "lists/list_commands.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

struct EnvelopesTest : DocumentTest {
    // The row identity of the seeded list, which composeEnvelopes takes as listRowId.
    qint64 listRow = -1;

    void SetUp() override {
        DocumentTest::SetUp();
        listRow = insert("Dept.List",
                         {{"List", 4}, {"UNN", "999000001"}, {"Date", "2026-03-05"}, {"Pr", 2}, {"N_po", 1}});
    }

    qint64 addItem(int nom, const QVariantMap& fields) {
        // fields is layered over the domestic item and nom over both, so the Nom argument wins
        // even when fields has its own.
        return insert("Dept.Spo", withFields(domesticItem(4), withFields(fields, {{"Nom", nom}})));
    }

    // Items that show every rule of the texts.
    void addVariedItems() {
        addItem(1, {{"Tip_N", "г"}, {"Uved", 5}, {"Pravit", 1}, {"Sjarlik", "RR123456785BY"}});
        // No first name: the second line stays empty though there is a patronymic.
        addItem(2, {{"I_to", ""}, {"O_to", "Петрович"}, {"Uved", 1}, {"Pravit", 2}, {"Obl_to", ""}});
        // Blank fields all round, a notice and a mark of no known code, padding to trim.
        addItem(3, {{"F_to", "  Ёлкина  "},
                    {"I_to", " Анна "},
                    {"O_to", " "},
                    {"Ul_to", ""},
                    {"Dom_to", ""},
                    {"K_to", ""},
                    {"Kv_to", ""},
                    {"Ind", ""},
                    {"Gor_to", ""},
                    {"Raion_to", ""},
                    {"Uved", 7},
                    {"Pravit", 0}});
        addItem(4, {{"Dom_to", ""},
                    {"Kv_to", "12"},
                    {"Raion_to", "Пуховичский"},
                    {"Obl_to", ""},
                    {"Uved", QVariant()},
                    {"Pravit", QVariant()}});
    }
};

TEST_F(EnvelopesTest, ComposesEveryTextOfEveryItemAsTheGoldenFilesShow) {
    addVariedItems();
    const EnvelopeLayout& layout = builtInEnvelopeLayout();
    // The sender flag fills the sender lines. The second run, without the flag, uses another
    // format, so each golden file covers one combination.
    const QList<Envelope> all = composeEnvelopes(storage, {.listRowId = listRow, .sender = true});
    ASSERT_EQ(all.size(), 4) << "one envelope per item of the list";
    EXPECT_TRUE(matchesGolden(envelopesText(layout.format("114x162"), layout.fontFamily, all),
                              "envelopes_114x162_sender.txt"));
    const QList<Envelope> plain = composeEnvelopes(storage, {.listRowId = listRow});
    EXPECT_TRUE(matchesGolden(envelopesText(layout.format("158x228"), layout.fontFamily, plain),
                              "envelopes_158x228.txt"));
}

TEST_F(EnvelopesTest, TheRulesTheGoldenFilesRestOn) {
    addVariedItems();
    const QList<Envelope> e = composeEnvelopes(storage, {.listRowId = listRow, .sender = true});
    // The indices follow Nom 1 to 4 as added by addVariedItems.
    EXPECT_EQ(e[0].text(EnvelopeText::Addressee5), "220030 г.  Минск")
        << "two blanks after the settlement type";
    EXPECT_EQ(e[0].text(EnvelopeText::Notice), "Электронное уведомление");
    EXPECT_EQ(e[1].text(EnvelopeText::Addressee2), "") << "no first name, so no patronymic either";
    EXPECT_EQ(e[2].text(EnvelopeText::Notice), "") << "an unknown notice prints nothing";
    EXPECT_EQ(e[3].text(EnvelopeText::Addressee6), "Пуховичский р-н. ");
    EXPECT_EQ(e[0].text(EnvelopeText::Sender1), "КУП «Расчетный центр Образец» (пример)");
    // Without the sender flag, all four sender lines are empty on every envelope.
    const QList<Envelope> unticked = composeEnvelopes(storage, {.listRowId = listRow});
    for (const Envelope& envelope : unticked)
        for (EnvelopeText t :
             {EnvelopeText::Sender1, EnvelopeText::Sender2, EnvelopeText::Sender3, EnvelopeText::Sender4})
            EXPECT_TRUE(envelope.text(t).isEmpty()) << envelopeTextName(t).toStdString();
}

TEST_F(EnvelopesTest, TheNoticeOfCodeFivePrintsOnEveryFormat) {
    addItem(1, {{"Uved", 5}});
    const QList<Envelope> e = composeEnvelopes(storage, {.listRowId = listRow});
    for (const EnvelopeFormat& format : builtInEnvelopeLayout().formats) {
        // Each format's output is decoded and must hold a CRLF-bounded notice line ending in the
        // electronic-notice wording.
        const QString text = codec::fromWin1251(envelopesText(format, "Liberation Sans", e));
        EXPECT_TRUE(text.contains(QRegularExpression("\r\nnotice .* \\| Электронное уведомление\r\n")))
            << format.id.toStdString();
    }
}

TEST_F(EnvelopesTest, TheSelectedItemGivesExactlyOneEnvelopeEvenWhenItsNumberRepeats) {
    // Two items share Nom 2. Selecting by row identity still yields only the one asked for, Nom 1
    // yields one envelope, and an absent Nom or list is a UserError.
    addItem(1, {});
    const qint64 second = addItem(2, {{"F_to", "Второй"}});
    addItem(2, {{"F_to", "Тезка номера"}});
    const QList<Envelope> e = composeEnvelopes(storage, {.listRowId = listRow, .itemRowId = second});
    ASSERT_EQ(e.size(), 1);
    EXPECT_EQ(e[0].text(EnvelopeText::Addressee1), "Второй");
    EXPECT_EQ(composeEnvelopes(storage, {.listRowId = listRow, .Nom = 1}).size(), 1);
    EXPECT_THROW(composeEnvelopes(storage, {.listRowId = listRow, .Nom = 9}), UserError);
    EXPECT_THROW(composeEnvelopes(storage, {.listRowId = listRow + 100}), UserError);
}

// ---- the layout file

TEST(EnvelopeLayoutTest, TheShippedFileIsTheBuiltInLayout) {
    // TARVELLA_INSTALL_DIR is a string literal joined to the path at compile time. With the update
    // variable set, the shipped file is rewritten from the built-in layout before it is parsed
    // back.
    const QString shipped = QStringLiteral(TARVELLA_INSTALL_DIR "/Reports/envelopes.json");
    if (qEnvironmentVariableIsSet("TARVELLA_UPDATE_GOLDEN")) {
        QFile file(shipped);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(envelopeLayoutJson(builtInEnvelopeLayout()));
    }
    EXPECT_EQ(parseEnvelopeLayout(readFile(shipped)), builtInEnvelopeLayout());
    // The euro format's id and pageHeight say 228 while its caption says 258. Lookup goes by id,
    // so the caption's size is refused.
    const EnvelopeFormat& euro = builtInEnvelopeLayout().format("158x228");
    EXPECT_EQ(euro.caption, "Евро 158х258");
    EXPECT_EQ(euro.pageHeight, 228);
    EXPECT_THROW(builtInEnvelopeLayout().format("158x258"), UserError);
}

TEST_F(EnvelopesTest, AMissingOrBrokenLayoutFileFallsBackToTheBuiltInOneWithTheReason) {
    const QString path = envelopeLayoutPath(data.dataPath());
    QDir().mkpath(QFileInfo(path).path());
    // Renaming the notice key makes a file with an unknown text. Raising the margin makes a valid
    // but different layout, used at the end.
    QByteArray withoutNotice = envelopeLayoutJson(builtInEnvelopeLayout());
    withoutNotice.replace("\"notice\"", "\"notise\"");
    QByteArray changed = envelopeLayoutJson(builtInEnvelopeLayout());
    changed.replace("\"margin\": 10", "\"margin\": 12");
    struct Case {
        const char* name;
        QByteArray bytes; // null: no file
        const char* reason;
    } cases[] = {
        {"missing", QByteArray(), "файла нет"},
        {"not JSON", "{\"font\": ", "не читается"},
        {"unknown text", withoutNotice, "неизвестный текст «notise»"},
        {"size out of range",
         QByteArray(envelopeLayoutJson(builtInEnvelopeLayout())).replace("\"size\": 12", "\"size\": 720"),
         "«size» от 1 до 72"},
    };
    // Each case starts from no file and writes the bytes unless they are null. It then expects the
    // built-in layout, with a problem naming both the reason and the fallback.
    for (const Case& c : cases) {
        QFile::remove(path);
        if (!c.bytes.isNull()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.bytes);
        }
        const LoadedEnvelopeLayout loaded = loadEnvelopeLayout(data.dataPath());
        EXPECT_EQ(loaded.layout, builtInEnvelopeLayout()) << c.name;
        EXPECT_TRUE(loaded.problem.contains(c.reason)) << c.name << ": " << loaded.problem.toStdString();
        EXPECT_TRUE(loaded.problem.contains("встроенной разметке")) << c.name;
    }
    QFile::remove(path);
    // A symbolic link is reported as a problem even though its target exists.
    ASSERT_TRUE(QFile::link(testDataFile("dispatch_list_empty.txt"), path));
    EXPECT_FALSE(loadEnvelopeLayout(data.dataPath()).problem.isEmpty()) << "a link is never followed";
    QFile::remove(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(changed);
    file.close();
    // A valid file replaces the built-in layout and reports no problem.
    const LoadedEnvelopeLayout loaded = loadEnvelopeLayout(data.dataPath());
    EXPECT_TRUE(loaded.problem.isEmpty());
    EXPECT_EQ(loaded.layout.format("158x228").margin, 12) << "the file's layout is the one used";
}

// ---- item identifiers

TEST(ItemIdentifierTest, CheckDigitAndForm) {
    struct Case {
        int serial;
        int digit;
    } digits[] = {
        {12345678, 5}, {0, 5} /* sum 0: 11 gives 5 */, {8, 0} /* 10 gives 0 */, {1, 4}, {47312482, 9}};
    // For 12345678 the weights 8,6,4,2,3,5,9,7 give 204, which leaves 6 modulo 11, and 11 − 6 = 5.
    // For 8 the sum is 56, which leaves 1, and the resulting 10 becomes 0.
    for (const Case& c : digits)
        EXPECT_EQ(s10CheckDigit(c.serial), c.digit) << c.serial;
    EXPECT_EQ(s10Identifier("RR", 12345678, "BY"), "RR123456785BY");
    // The serial is zero-padded to eight digits before the check digit and the country are added.
    EXPECT_EQ(s10Identifier("CP", 8, "BY"), "CP000000080BY");
    EXPECT_TRUE(s10Problem("RR123456785BY").isEmpty());
    EXPECT_TRUE(s10Problem("RR123456784BY").contains("контрольная цифра: должна быть 5"));
    // Refused as malformed: a missing digit, lower-case letters, a one-letter country, a Cyrillic
    // letter and the empty string.
    for (const char* malformed : {"RR12345678BY", "rr123456785BY", "RR123456785B", "ЯR123456785BY", ""})
        EXPECT_TRUE(s10Problem(malformed).contains("не по форме")) << malformed;
}

struct IdentifierSaveTest : DocumentTest {
    Session session;
    ListHeader list{.List = 1, .Date = QDate(2026, 3, 2), .Pr = 2, .N_po = 1};

    void SetUp() override {
        DocumentTest::SetUp();
        createList(storage, list);
    }

    // Saves a new item as the entry window does; its stored identifier.
    QString save(const QString& typed = QString(), QString* warning = nullptr) {
        // Builds the record as the entry window would and overrides Sjarlik only when text was
        // typed, so an empty argument lets a range supply the identifier.
        ItemRecord item = newItemRecord(storage, session, list);
        item.F_to = "ИВАНОВ";
        if (!typed.isEmpty())
            item.Sjarlik = typed;
        const qint64 id = NextSpo(storage, session, list, item, ClientBaseEntry{}, warning);
        // Reads the stored identifier back by the I_nom that NextSpo returned.
        return storage.scalar("SELECT Sjarlik FROM Dept.Spo WHERE I_nom = ?", {id}).toString();
    }
    int items() { return storage.scalar("SELECT count(*) FROM Dept.Spo").toInt(); }
};

TEST_F(IdentifierSaveTest, WithoutARangeNothingChanges) {
    EXPECT_EQ(save(), "");
}

TEST_F(IdentifierSaveTest, NewItemsTakeTheNextFreeIdentifiersUntilTheRangesRunOut) {
    // Ten identifiers in all: RR 100–104, then CP 7–11, drawn in that order.
    addIdentifierRange(storage, "RR", 100, 104, "BY");
    addIdentifierRange(storage, "CP", 7, 11, "BY");
    EXPECT_EQ(save(), s10Identifier("RR", 100, "BY"));
    // An identifier typed by hand is checked and then passed over by the ranges.
    EXPECT_EQ(save(s10Identifier("RR", 101, "BY")), s10Identifier("RR", 101, "BY"));
    EXPECT_THROW(save("RR000001024BY"), UserError) << "wrong check digit";
    EXPECT_THROW(save(s10Identifier("RR", 101, "BY")), UserError) << "held by another item";
    QStringList given;
    QString warning;
    // After RR100 and the hand-typed RR101, the loop draws seven more. Its seventh, at k = 6, is
    // the ninth identifier of ten, leaves one, and brings the single warning.
    for (int k = 0; k < 7; ++k) {
        QString w;
        given << save(QString(), &w);
        if (!w.isEmpty()) {
            EXPECT_TRUE(warning.isEmpty()) << "warned once";
            warning = w;
            EXPECT_EQ(k, 6) << "at the ninth of ten";
        }
    }
    EXPECT_EQ(given, (QStringList{s10Identifier("RR", 102, "BY"), s10Identifier("RR", 103, "BY"),
                                  s10Identifier("RR", 104, "BY"), s10Identifier("CP", 7, "BY"),
                                  s10Identifier("CP", 8, "BY"), s10Identifier("CP", 9, "BY"),
                                  s10Identifier("CP", 10, "BY")}));
    EXPECT_TRUE(warning.contains("осталось 1"));
    EXPECT_EQ(save(), s10Identifier("CP", 11, "BY"));
    const int before = items();
    // With all ten used, the save throws and nothing is stored. The distinct count shows every
    // stored item holds its own identifier.
    EXPECT_THROW(save(), UserError) << "used up: refused";
    EXPECT_EQ(items(), before) << "the item refused is not stored";
    EXPECT_EQ(storage.scalar("SELECT count(DISTINCT Sjarlik) FROM Dept.Spo").toInt(), before);
}

TEST_F(IdentifierSaveTest, RangesAreCheckedAndAUsedRangeStays) {
    // Refused: one letter, a lower-case country, first after last, and a nine-digit last serial.
    EXPECT_THROW(addIdentifierRange(storage, "R", 1, 2, "BY"), UserError);
    EXPECT_THROW(addIdentifierRange(storage, "RR", 1, 2, "by"), UserError);
    EXPECT_THROW(addIdentifierRange(storage, "RR", 5, 2, "BY"), UserError);
    EXPECT_THROW(addIdentifierRange(storage, "RR", 1, 100000000, "BY"), UserError);
    addIdentifierRange(storage, "RR", 1, 10, "BY");
    // Bounds are inclusive, so 10 already lies in 1–10. The same numbers under other letters are
    // accepted.
    EXPECT_THROW(addIdentifierRange(storage, "RR", 10, 20, "BY"), UserError) << "overlap";
    addIdentifierRange(storage, "RA", 10, 20, "BY");
    const QList<IdentifierRange> ranges = identifierRanges(storage);
    ASSERT_EQ(ranges.size(), 2);
    // The save draws from the first listed range, so that range is refused removal while the
    // unused one is removed.
    save();
    EXPECT_THROW(removeIdentifierRange(storage, ranges[0].id), UserError);
    removeIdentifierRange(storage, ranges[1].id);
    EXPECT_EQ(identifierRanges(storage).size(), 1);
}

TEST_F(IdentifierSaveTest, AnEditedItemKeepsItsIdentifierAndTakesNoNewOne) {
    addIdentifierRange(storage, "RR", 1, 10, "BY");
    ItemRecord item = newItemRecord(storage, session, list);
    // NextSpo fills the record's Sjarlik and I_nom. Saving the same record again is an edit that
    // keeps its identifier, so the range's next serial stays 2.
    NextSpo(storage, session, list, item, ClientBaseEntry{});
    const QString first = item.Sjarlik.value_or(QString());
    EXPECT_EQ(first, s10Identifier("RR", 1, "BY"));
    NextSpo(storage, session, list, item, ClientBaseEntry{});
    EXPECT_EQ(storage.scalar("SELECT Sjarlik FROM Dept.Spo WHERE I_nom = ?", {item.I_nom}).toString(), first);
    EXPECT_EQ(identifierRanges(storage)[0].next, 2);
}

// ---- bar codes

TEST(BarcodeTest, ZintEncodesKnownIdentifiersAsTheTableSays) {
    // RR123456785BY: Start B 211214, R R 1 in code B, code C 113141, 23 45 67 85, code B 114131, B Y, the
    // check symbol (104 + 1*50 + 2*50 + 3*17 + 4*99 + 5*23 + 6*45 + 7*67 + 8*85 + 9*100 + 10*34 + 11*57 =
    // 4102, modulo 103 gives 85, the same 124211 as the pair 85) and Stop 2331112.
    struct Case {
        const char* text;
        const char* pattern;
    } cases[] = {
        {"RR123456785BY", "211214231131231131123221113141312131113123141122124211114131131123312113124211"
                          "2331112"},
        {"CP000000080BY",
         "2112141313213131211231221131412122222122222122221112421141311311233121131143112331112"},
    };
    for (const Case& c : cases) {
        const QString pattern = code128Pattern(c.text);
        EXPECT_EQ(pattern.toStdString(), c.pattern) << c.text;
        EXPECT_TRUE(pattern.endsWith("2331112")) << "the stop pattern";
        int modules = 0;
        for (QChar digit : pattern)
            modules += digit.digitValue();
        // For RR123456785BY, 13 symbols of six digits and the seven-digit stop make 85 digits.
        // That gives 13 × 11 + 13 = 156 modules.
        EXPECT_EQ((modules - 13) % 11, 0) << "symbols of 11 modules and the stop of 13";
        const BarcodeBars bars = code128Bars(c.text);
        EXPECT_EQ(bars.modules, modules);
        // Widths alternate bar and space starting with a bar, so an odd count ends on a bar: (85 +
        // 1) / 2 = 43 bars.
        EXPECT_EQ(bars.bars.size(), (pattern.size() + 1) / 2) << "one rectangle per bar";
    }
    // Letters outside the code set are refused with a UserError.
    EXPECT_THROW(code128Bars("Ёж"), UserError);
}

} // namespace
