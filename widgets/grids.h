#pragma once

#include <QLineEdit>
#include <QPointer>

class Messenger;
class QTableView;
class QTimer;

// Sets a grid up as users expect of a register: a click on a column header sorts
// by that column (the store sorts), columns keep a bounded width and can be
// resized by the user, and no row numbers take room from the data.
void setUpGrid(QTableView* grid);
// Fits the columns to what they show, then gives back the widths and order the
// user set for these columns before.
void fitGridColumns(QTableView* grid);

// The search box of the grids (Ctrl+F): what is typed filters the grid it was
// opened on, in the store, after a short pause in typing; Escape clears the
// search, hides the box and returns to the grid.
class GridSearchBox : public QLineEdit {
    Q_OBJECT
public:
    GridSearchBox(Messenger& messenger, QWidget* parent = nullptr);
    // Shows the box for the grid and puts the cursor into it. A grid whose model
    // cannot search is left alone.
    void startOn(QTableView* grid);
    // Applies what is typed now, without waiting for the pause.
    void applyNow();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    Messenger& m_messenger;
    QPointer<QTableView> m_grid;
    QTimer* m_pause = nullptr;
};
