#include "core/codec.h"
#include "core/errors.h"
#include "document_fixture.h"
#include "documents/dispatch_list.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

struct DispatchListTest : DocumentTest {
    // A list of registered letters (kind 2) within the country.
    qint64 addList(int list, double amount) {
        return insert("Dept.List", {{"List", list},
                                    {"UNN", "999000001"},
                                    {"Date", "2026-03-05"},
                                    {"Amount", amount},
                                    {"Pr", 2},
                                    {"N_po", 1}});
    }

    // count items numbered from first on. An item with both a street and a house
    // takes six lines; the others take five, having a street, a house or neither.
    void addItems(int list, int first, int count, bool sixLines) {
        static const char* const surnames[] = {"Иванов", "Петрова", "Сидоренко", "Ковалёв", "Shevchenko"};
        static const char* const names[] = {"Иван", "Анна", "Олег", "Мария", "Taras"};
        static const char* const regions[] = {"Минская", "Брестская", "", "Гомельская"};
        static const char* const districts[] = {"Ленинский", "", "Пинский", ""};
        for (int nom = first; nom < first + count; ++nom) {
            const int k = nom % 20;
            const bool street = sixLines || k % 3 == 0;
            const bool house = sixLines || k % 3 == 1;
            insert("Dept.Spo", {{"List", list},
                                {"Nom", nom},
                                {"F_to", surnames[k % 5]},
                                {"I_to", names[k % 5]},
                                {"O_to", k % 2 ? "Петрович" : ""},
                                {"Ind", QString("2200%1").arg(10 + k)},
                                {"Ind_name", QString("Минск %1").arg(10 + k)},
                                {"Gor_to", k % 4 ? "Минск" : "Заславль"},
                                {"Obl_to", regions[k % 4]},
                                {"Raion_to", districts[k % 4]},
                                {"Ul_to", street ? "Независимости" : ""},
                                {"Dom_to", house ? QString::number(k + 1) : QString()},
                                {"K_to", house && k % 5 == 0 ? "2" : ""},
                                {"Kv_to", house && k % 2 ? QString::number(10 * k) : QString()},
                                {"Mas", 20 + k * 0.5},
                                {"Cena", k % 3 ? 0.0 : 150.5 + k},
                                {"Summa", 1.92 + k * 0.25},
                                {"Uved", k % 4 == 0   ? 2
                                         : k % 7 == 0 ? 1
                                                      : 0},
                                {"Pravit", k % 8 == 0   ? 1
                                           : k % 6 == 0 ? 2
                                                        : 0}});
        }
    }

    static QList<qsizetype> lineCounts(const QList<QStringList>& pages) {
        QList<qsizetype> counts;
        for (const QStringList& page : pages)
            counts << page.size();
        return counts;
    }
};

TEST(AddressTextsTest, BuildsEachTextAndCutsItToTheColumn) {
    struct Case {
        ItemAddress address;
        AddressTexts expected;
    };
    const Case cases[] = {
        {{"Минская", "Ленинский", "", "", "", ""}, {"", "", " ЛЕНИНСКИЙ р-н, МИНСКАЯ обл."}},
        {{"", "", "", "", "", ""}, {"", "", "  обл."}},
        {{"Брестская", "  ", "Ленина", " 5 ", "", ""}, {" ул.ЛЕНИНА,", " д.5", " БРЕСТСКАЯ обл."}},
        // The block and flat are added even without a house, as typed.
        {{"", "", "", "", " 2", "15"}, {"", " кор.2 кв.15", "  обл."}},
        {{"", "", "", "12а", "1", "7"}, {"", " д.12А кор.1 кв.7", "  обл."}},
        // Cut after each step: the street before its comma, the region before the district's.
        {{"Витебская", "Верхнедвинский", "Героев Великой Отечественной войны", "", "", ""},
         {" ул.ГЕРОЕВ ВЕЛИКОЙ ОТЕЧЕСТВЕННОЙ ВО", "", " ВЕРХНЕДВИНСКИЙ р-н, ВИТЕБСКАЯ обл."}},
        {{"Могилевская областная", "Быховский район", "", "", "", ""},
         {"", "", " БЫХОВСКИЙ РАЙОН р-н, МОГИЛЕВСКАЯ О"}},
    };
    for (const Case& c : cases) {
        const AddressTexts texts = addressTexts(c.address);
        EXPECT_EQ(texts.street, c.expected.street);
        EXPECT_EQ(texts.house, c.expected.house);
        EXPECT_EQ(texts.region, c.expected.region);
        EXPECT_LE(texts.region.size(), kAddressWidth);
    }
}

// Five-line items: sixteen on the first page, seventeen on the next; six-line
// items after them: fourteen on a further page.
TEST_F(DispatchListTest, FiveLineItemsFillSixteenThenSeventeenPerPage) {
    const qint64 list = addList(7, 321.45);
    addItems(7, 1, 33, false);
    addItems(7, 34, 17, true);
    const QList<QStringList> pages = DispatchList(storage).Lazer(list);
    EXPECT_EQ(lineCounts(pages), QList<qsizetype>({90, 90, 89, 5 + 3 * 6 + 7}));
    EXPECT_TRUE(matchesGolden(dispatchListText(pages), "dispatch_list_five_line_pages.txt"));
}

// Composed in steps of any size, a list gives the same pages as at once.
TEST_F(DispatchListTest, ComposingInStepsGivesTheSamePages) {
    const qint64 list = addList(7, 321.45);
    addItems(7, 1, 33, false);
    addItems(7, 34, 17, true);
    const QList<QStringList> atOnce = DispatchList(storage).Lazer(list);
    for (const int step : {1, 7, 50}) {
        DispatchList steps(storage);
        steps.begin(list);
        EXPECT_EQ(steps.itemCount(), 50);
        int calls = 0;
        while (steps.compose(step))
            ++calls;
        EXPECT_EQ(calls, 50 / step) << step;
        EXPECT_EQ(steps.composed(), 50);
        EXPECT_EQ(steps.finish(), atOnce) << step;
    }
}

// Six-line items: twelve on the first page, which closes at exactly 82 lines, and
// fourteen on the next; five-line items after them.
TEST_F(DispatchListTest, SixLineItemsFillTwelveThenFourteenPerPage) {
    const qint64 list = addList(8, 12.5);
    addItems(8, 1, 26, true);
    addItems(8, 27, 9, false);
    const QList<QStringList> pages = DispatchList(storage).Lazer(list);
    EXPECT_EQ(lineCounts(pages), QList<qsizetype>({82, 89, 5 + 9 * 5 + 7}));
    EXPECT_TRUE(matchesGolden(dispatchListText(pages), "dispatch_list_six_line_pages.txt"));
}

TEST_F(DispatchListTest, AListWithoutItemsPrintsTheTitleTheHeaderAndTheClosingLines) {
    const qint64 list = addList(3, 0);
    addItems(4, 1, 2, false); // another list's items stay out
    const QList<QStringList> pages = DispatchList(storage).Lazer(list);
    ASSERT_EQ(pages.size(), 1);
    ASSERT_EQ(pages[0].size(), 17);
    EXPECT_EQ(pages[0][10], "            ИТОГО: 0 (  )");
    EXPECT_EQ(pages[0][11], "            ИТОГО К ОПЛАТЕ: 0 (00 копеек)");
    EXPECT_TRUE(matchesGolden(dispatchListText(pages), "dispatch_list_empty.txt"));
}

// The address and name columns of single items: a house alone, a district, a name
// that widens its row, a mark without a notice, a street without a house, a notice
// kind that is not in the table, empty amounts and weight.
TEST_F(DispatchListTest, ItemBlocksFollowTheirAddressesAndNotices) {
    const qint64 list = insert("Dept.List", {{"List", 12}, {"Amount", 1234.56}, {"Pr", 4}, {"N_po", 1}});
    auto item = [&](int nom, const QVariantMap& fields) {
        QVariantMap row = {{"List", 12},        {"Nom", nom},  {"Ind", "220030"}, {"Ind_name", "Минск 30"},
                           {"Gor_to", "Минск"}, {"Mas", 1500}, {"Cena", 10},      {"Summa", 4.2}};
        row.insert(fields);
        insert("Dept.Spo", row);
    };
    item(1, {{"F_to", "Петров"}, {"I_to", "Пётр"}, {"O_to", "Ильич"}, {"Dom_to", "5"}, {"Uved", 1}});
    item(2, {{"F_to", "Сидорова"},
             {"I_to", "Елена"},
             {"Obl_to", "Минская"},
             {"Raion_to", "Ленинский"},
             {"Ul_to", "Ленина"},
             {"Dom_to", "3"},
             {"K_to", "1"},
             {"Kv_to", "14"},
             {"Uved", 2},
             {"Pravit", 1}});
    item(
        3,
        {{"F_to", "Константинопольская"}, {"I_to", "Александра"}, {"Mas", 20.5}, {"Uved", 5}, {"Pravit", 2}});
    item(4, {{"F_to", "ООО Ромашка"}, {"Pravit", 1}});
    item(5,
         {{"F_to", "Кузьмич"}, {"Ul_to", "Садовая"}, {"Obl_to", "Гродненская"}, {"Uved", 3}, {"Pravit", 2}});
    insert("Dept.Spo", {{"List", 12}, {"Nom", 6}, {"F_to", "Пустой"}});
    const QList<QStringList> pages = DispatchList(storage).Lazer(list);
    ASSERT_EQ(pages.size(), 1);
    const QStringList& lines = pages[0];
    // clang-format off
    EXPECT_EQ(lines[10], "        |   1 | д.5                               | ПЕТРОВ ПЁТР                |    10,00|    1500|     4,20|      |");
    EXPECT_EQ(lines[11], "        |     | МИНСК                             | ИЛЬИЧ                      |         |        |         |      |");
    // clang-format on
    EXPECT_GT(lines[21].size(), 116); // the long name widens its row
    EXPECT_TRUE(matchesGolden(dispatchListText(pages), "dispatch_list_addresses.txt"));
}

TEST_F(DispatchListTest, AListThatIsGoneIsReported) {
    EXPECT_THROW(DispatchList(storage).Lazer(12345), UserError);
}

} // namespace
