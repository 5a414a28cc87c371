#pragma once

// What the main window shows, decided without widgets: its size for a screen,
// and which popup-menu entries the idle refresh offers for what the grids show.

struct WindowSize {
    int width;
    int height;
    bool largeGridFonts; // grids and their titles in size 10, titles bold
};

// Fits the designed 800 x 600 window to the screen.
WindowSize DispSize(int screenWidth, int screenHeight);

// What the single grid (DBGrid1) shows.
enum class SingleGridContent { None, PostOffices, Banks, Clients, Organisation, Users, Tariffs };

// The focused grid and what it shows, as the idle refresh sees them.
struct GridFocus {
    enum Grid { Other, Grid1, Grid2, Grid3 } grid = Other;
    SingleGridContent grid1Shows = SingleGridContent::None;
    int grid1Rows = 0;
    bool grid2ShowsLists = false;
    int listRows = 0;
    bool grid3ShowsItems = false;
    int itemRows = 0;
};

// Visibility of the popup entries the idle refresh keeps in step.
struct PopupEntries {
    // single-grid popup
    bool add1 = false, edit1 = false, delete1 = false, load = false, contract = false;
    // lists popup
    bool add2 = false, edit2 = false, delete2 = false, exportList = false, archive = false, recalc = false,
         printList = false, printEnvelopes = false;
    bool operator==(const PopupEntries&) const = default;
};

// The idle refresh's rule: entries it does not decide for the focus keep their state.
PopupEntries popupEntriesFor(const GridFocus& focus, PopupEntries current);
