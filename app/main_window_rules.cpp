/*
 * Works out, without widgets, the window size for a screen and which popup entries to show for the
 * focused grid. DispSize picks a fixed size for each axis from the screen's range. popupEntriesFor
 * overwrites only the flags its focus case decides and returns the rest as given.
 */
#include "app/main_window_rules.h"

WindowSize DispSize(int w, int h) {
    // Only a screen of at least 1024 x 768 gets large grid fonts.
    if (w >= 1024 && h >= 768)
        return {1022, 766, true};
    // Each axis is judged alone: 1280 x 720 fails the first test, keeps width 800 and gets height
    // 598.
    WindowSize size{800, 600, false};
    if (w >= 640 && w <= 799)
        size.width = 638;
    else if (w >= 800 && w <= 1023)
        size.width = 798;
    if (h >= 480 && h <= 599)
        size.height = 478;
    else if (h >= 600 && h <= 767)
        size.height = 598;
    return size;
}

PopupEntries popupEntriesFor(const GridFocus& focus, PopupEntries e) {
    using enum SingleGridContent;
    switch (focus.grid) {
    case GridFocus::Grid1: {
        auto set = [&](bool add, bool editDelete) {
            e.add1 = add;
            e.edit1 = e.delete1 = editDelete;
        };
        // Post offices and banks get no add, edit, delete or load entry, and contract keeps its
        // state; an empty grid of another kind offers only add.
        if (focus.grid1Shows == PostOffices || focus.grid1Shows == Banks) {
            set(false, false);
            e.load = false;
        } else if (focus.grid1Rows == 0) {
            set(true, false);
            e.load = e.contract = false;
        } else if (focus.grid1Shows == Organisation) {
            set(false, true);
            e.load = e.contract = false;
        } else if (focus.grid1Shows == Tariffs) {
            set(false, false);
            e.load = e.contract = true;
        } else {
            set(true, true);
            e.load = e.contract = false;
        }
        break;
    }
    case GridFocus::Grid2: {
        bool lists = focus.grid2ShowsLists;
        bool rows = lists && focus.listRows > 0;
        e.add2 = lists;
        e.edit2 = e.delete2 = e.exportList = e.recalc = e.printList = rows;
        // When the grid does not show lists, archive keeps its earlier state.
        if (lists)
            e.archive = rows;
        e.printEnvelopes = false;
        break;
    }
    case GridFocus::Grid3: {
        bool items = focus.grid3ShowsItems;
        bool rows = items && focus.itemRows > 0;
        e.add2 = items;
        e.edit2 = e.delete2 = e.exportList = e.recalc = e.printList = e.printEnvelopes = rows;
        e.archive = false;
        break;
    }
    // Any other focus returns the entries unchanged.
    case GridFocus::Other:
        break;
    }
    return e;
}
