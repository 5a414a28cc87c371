#pragma once

#include <QObject>

class GridModel;
class QLabel;
class QTableView;
class QWidget;
class Storage;

// The tariffs view of the main window: the kinds of items above, the CIS and
// far-abroad scales and charges of the selected kind below, the notice charges at
// the bottom. Read-only; rows are fetched as the grids scroll. Works on the main
// window's grids DBGrid1 to DBGrid6 and labels Label1 to Label3.
class TariffsView : public QObject {
    Q_OBJECT
public:
    // grids[1..6] and labels[1..3]; area is the widget the grids lie on.
    TariffsView(Storage& storage, QTableView* const* grids, QLabel* const* labels, QWidget* area,
                QObject* parent = nullptr);

    // Shows the view with the first kind selected; throws UserError.
    void TarifyGrid();
    // Hides the view and closes its grids' rows.
    void TarifyClose();
    bool isShowing() const { return m_showing; }
    // Npp_vpo of the selected kind; 0 when none.
    int currentKind() const;
    // The idle refresh: details and titles follow the selected kind.
    void idle();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showDetails();
    void TarifGrid();

    Storage& m_storage;
    QTableView* m_grids[7] = {};
    QLabel* m_labels[4] = {};
    QWidget* m_area;
    GridModel* m_models[7] = {};
    bool m_showing = false;
    int m_shownKind = -1;
};
