/*
 * Table-driven checks of two rules of the main window. DispSize picks the window size and whether
 * the grids use large fonts from the screen size. popupEntriesFor decides which popup entries are
 * shown for the focused grid, starting from a given state. The popup case packs the thirteen
 * entries into a short string, so each case reads as one line.
 */
#include "app/main_window_rules.h"

#include <gtest/gtest.h>

TEST(DispSize, FitsTheWindowToTheScreen) {
    struct Case {
        int w, h;
        WindowSize expected;
    };
    // Screens of at least 1024x768 get 1022x766 with large fonts. 1023x767, one pixel short in
    // each direction, falls back to 798x598 without them, and 600x400 still gets 800x600.
    const Case cases[] = {
        {1280, 1024, {1022, 766, true}}, {1024, 768, {1022, 766, true}}, {800, 600, {798, 598, false}},
        {640, 480, {638, 478, false}},   {1023, 767, {798, 598, false}}, {1280, 700, {800, 598, false}},
        {1920, 600, {800, 598, false}},  {600, 400, {800, 600, false}},
    };
    for (const Case& c : cases) {
        WindowSize got = DispSize(c.w, c.h);
        EXPECT_EQ(got.width, c.expected.width) << c.w << "x" << c.h;
        EXPECT_EQ(got.height, c.expected.height) << c.w << "x" << c.h;
        EXPECT_EQ(got.largeGridFonts, c.expected.largeGridFonts) << c.w << "x" << c.h;
    }
}

namespace {

// The entries as a compact text: capital = shown. Single grid: A(dd) L(oad) C(ontract) E(dit) D(elete);
// lists: a(dd) e(dit) d(elete) x(export) r(ecalc) p(rint) v (envelopes) h (archive).
std::string describe(const PopupEntries& e) {
    // Builds five letters for the single grid, a space, then eight letters for the lists, upper
    // case where the entry is shown; with every entry shown this gives "ALCED AEDXRPVH".
    std::string s;
    auto put = [&](bool on, char c) { s += on ? char(std::toupper(c)) : c; };
    put(e.add1, 'a'), put(e.load, 'l'), put(e.contract, 'c'), put(e.edit1, 'e'), put(e.delete1, 'd');
    s += ' ';
    put(e.add2, 'a'), put(e.edit2, 'e'), put(e.delete2, 'd'), put(e.exportList, 'x'), put(e.recalc, 'r');
    put(e.printList, 'p'), put(e.printEnvelopes, 'v'), put(e.archive, 'h');
    return s;
}

// Sets all thirteen entries to the same value, giving the state before the refresh.
PopupEntries all(bool on) {
    PopupEntries e;
    e.add1 = e.edit1 = e.delete1 = e.load = e.contract = on;
    e.add2 = e.edit2 = e.delete2 = e.exportList = e.archive = e.recalc = e.printList = e.printEnvelopes = on;
    return e;
}

} // namespace

TEST(IdleRefresh, PopupEntriesFollowWhatTheFocusedGridShows) {
    using enum SingleGridContent;
    struct Case {
        const char* name;
        GridFocus focus;
        bool startShown; // every entry shown (true) or hidden (false) before the refresh
        const char* expected;
    };
    // Each helper builds a focus on one grid with its content and row count, and the other fields
    // keep their defaults.
    auto grid1 = [](SingleGridContent c, int rows) {
        GridFocus f;
        f.grid = GridFocus::Grid1;
        f.grid1Shows = c;
        f.grid1Rows = rows;
        return f;
    };
    auto grid2 = [](bool lists, int rows) {
        GridFocus f;
        f.grid = GridFocus::Grid2;
        f.grid2ShowsLists = lists;
        f.listRows = rows;
        return f;
    };
    auto grid3 = [](bool items, int rows) {
        GridFocus f;
        f.grid = GridFocus::Grid3;
        f.grid3ShowsItems = items;
        f.itemRows = rows;
        return f;
    };
    // When one grid is focused, the other grid's group keeps its starting state. In "post offices"
    // the lists part stays AEDXRPVH, and in "lists with rows" the single-grid part stays alced.
    const Case cases[] = {
        // Post offices and banks: nothing to add, change or load; the contract entry keeps its state.
        {"post offices", grid1(PostOffices, 5), true, "alCed AEDXRPVH"},
        {"banks, hidden before", grid1(Banks, 5), false, "alced aedxrpvh"},
        {"empty clients", grid1(Clients, 0), true, "Alced AEDXRPVH"},
        {"empty tariffs count as empty", grid1(Tariffs, 0), false, "Alced aedxrpvh"},
        {"organisation", grid1(Organisation, 1), false, "alcED aedxrpvh"},
        {"tariffs", grid1(Tariffs, 3), false, "aLCed aedxrpvh"},
        {"clients", grid1(Clients, 3), false, "AlcED aedxrpvh"},
        {"users", grid1(Users, 1), false, "AlcED aedxrpvh"},
        {"lists with rows", grid2(true, 2), false, "alced AEDXRPvH"},
        {"no lists", grid2(true, 0), true, "ALCED Aedxrpvh"},
        {"lists grid on another table keeps archive", grid2(false, 0), true, "ALCED aedxrpvH"},
        {"items", grid3(true, 4), false, "alced AEDXRPVh"},
        {"no items", grid3(true, 0), true, "ALCED Aedxrpvh"},
        {"items grid on another table", grid3(false, 0), true, "ALCED aedxrpvh"},
        {"no grid focused changes nothing", GridFocus{}, true, "ALCED AEDXRPVH"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(popupEntriesFor(c.focus, all(c.startShown))), c.expected) << c.name;
}
