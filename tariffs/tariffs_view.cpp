/*
 * Fills and lays out the six grids of the tariffs view. TarifyGrid loads the kinds and the
 * notices, sets the models, selects the first kind and calls idle(), which refills the four detail
 * grids through showDetails whenever the selected kind differs from the one shown. While the view
 * is showing, an event filter on the area recomputes the geometry on each resize. TarifyClose
 * removes the models, the filter and the layout override.
 */
#include "tariffs/tariffs_view.h"

#include "tariffs/tariff_grids.h"
#include "widgets/grid_model.h"
#include "widgets/hints.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QTableView>

namespace {

constexpr int kLabelAbove = 18;
// The designed heights of the second-row grids and of the notices grid.
constexpr int kSecondRowHeight = 60;
constexpr int kBottomHeight = 100;

// The row identity and the kind code are not shown.
void fit(QTableView* grid) {
    grid->setColumnHidden(0, true);
    grid->setColumnHidden(1, true);
    grid->resizeColumnsToContents();
}

} // namespace

TariffsView::TariffsView(Storage& storage, QTableView* const* grids, QLabel* const* labels, QWidget* area,
                         QObject* parent)
    : QObject(parent), m_storage(storage), m_area(area) {
    // Slots 1 to 6 are used and slot 0 stays null; the models take this object as their parent.
    for (int k = 1; k <= 6; ++k) {
        m_grids[k] = grids[k];
        m_models[k] = new GridModel(this);
    }
    for (int k = 1; k <= 3; ++k)
        m_labels[k] = labels[k];
}

int TariffsView::currentKind() const {
    if (!m_showing)
        return 0;
    const int row = m_grids[1]->currentIndex().row();
    // Column 1 of the kinds model is Npp_vpo, because rowid is column 0.
    return row < 0 ? 0 : m_models[1]->index(row, 1).data().toInt();
}

void TariffsView::TarifyGrid() {
    for (int k = 2; k <= 6; ++k)
        m_grids[k]->hide();
    m_models[1]->show(tariff_grids::kinds(), m_storage);
    m_models[6]->show(tariff_grids::notices(), m_storage);
    for (int k = 1; k <= 6; ++k)
        m_grids[k]->setModel(m_models[k]);
    setHint(m_grids[1], "Тарифы|Тарифы на почтовые отправления");
    setHint(m_grids[2], "СНГ|Тарифы для СНГ");
    setHint(m_grids[3], "ДЗ|Тарифы для ДЗ");
    // The selection model exists only once a model is set, so the connection comes after setModel;
    // UniqueConnection keeps repeated shows from calling idle twice per change.
    connect(m_grids[1]->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TariffsView::idle,
            Qt::UniqueConnection);
    fit(m_grids[1]);
    m_grids[6]->setColumnHidden(0, true);
    m_grids[6]->setColumnHidden(m_grids[6]->model()->columnCount() - 1, true); // N_notice
    m_showing = true;
    // -1 makes the idle() below refill the details for the first kind.
    m_shownKind = -1;
    if (m_models[1]->rowCount() > 0)
        m_grids[1]->setCurrentIndex(m_models[1]->index(0, 2));
    idle();
    // The view lays its grids out itself, as the window is sized.
    if (m_area->layout())
        m_area->layout()->setEnabled(false);
    // The area's layout is switched off above so it does not undo the setGeometry placement; the
    // filter makes every resize run TarifGrid again.
    m_area->installEventFilter(this);
    TarifGrid();
    for (int k = 1; k <= 6; ++k)
        m_grids[k]->show();
    for (int k = 1; k <= 3; ++k)
        m_labels[k]->show();
    m_grids[1]->setFocus();
}

void TariffsView::TarifyClose() {
    if (!m_showing)
        return;
    for (int k = 1; k <= 6; ++k) {
        m_grids[k]->hide();
        // The grid is detached from its model before the model closes.
        m_grids[k]->setModel(nullptr);
        m_models[k]->close();
    }
    for (int k = 1; k <= 3; ++k)
        m_labels[k]->hide();
    m_area->removeEventFilter(this);
    if (m_area->layout()) {
        m_area->layout()->setEnabled(true);
        m_area->layout()->activate();
    }
    m_showing = false;
}

void TariffsView::idle() {
    if (!m_showing)
        return;
    const int kind = currentKind();
    m_labels[1]->setText(kind == codes::kExpressKind ? "Экспресс" : "СНГ");
    m_labels[2]->setText(tariff_grids::isEcomKind(kind) ? "E-commerce" : "ДЗ");
    if (kind != m_shownKind)
        showDetails();
}

void TariffsView::showDetails() {
    const int kind = currentKind();
    m_shownKind = kind;
    m_models[2]->show(tariff_grids::cis(kind), m_storage);
    m_models[3]->show(tariff_grids::farAbroad(kind), m_storage);
    m_models[4]->show(tariff_grids::cisCharges(kind), m_storage);
    m_models[5]->show(tariff_grids::farAbroadCharges(kind), m_storage);
    for (int k = 2; k <= 5; ++k)
        fit(m_grids[k]);
}

void TariffsView::TarifGrid() {
    const tariff_grids::Layout l =
        tariff_grids::TarifGrid(m_area->width(), m_area->height(), kSecondRowHeight, kBottomHeight);
    m_grids[1]->setGeometry(l.upper);
    m_grids[2]->setGeometry(l.lowerLeft);
    m_grids[3]->setGeometry(l.lowerRight);
    m_grids[4]->setGeometry(l.secondLeft);
    m_grids[5]->setGeometry(l.secondRight);
    m_grids[6]->setGeometry(l.bottom);
    m_labels[1]->move(l.lowerLeft.left(), l.lowerLeft.top() - kLabelAbove);
    m_labels[2]->move(l.lowerRight.left(), l.lowerRight.top() - kLabelAbove);
    // Label3 keeps its horizontal position; only its height follows the bottom grid.
    m_labels[3]->move(m_labels[3]->x(), l.bottom.top() - kLabelAbove);
}

bool TariffsView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_area && event->type() == QEvent::Resize && m_showing)
        TarifGrid();
    // The base result is returned, so the resize still reaches the area.
    return QObject::eventFilter(watched, event);
}
