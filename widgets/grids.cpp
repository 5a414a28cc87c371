#include "widgets/grids.h"

#include "widgets/grid_model.h"
#include "widgets/handler_guard.h"
#include "widgets/window_memory.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>
#include <QTimer>

void setUpGrid(QTableView* grid) {
    QHeaderView* header = grid->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionsMovable(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    grid->setSortingEnabled(true);
    // After a sort the grid starts again at its first row, as after opening it.
    QObject::connect(header, &QHeaderView::sortIndicatorChanged, grid, [grid] {
        QAbstractItemModel* model = grid->model();
        if (model && model->rowCount() > 0 && !grid->currentIndex().isValid())
            grid->setCurrentIndex(
                model->index(0, grid->horizontalHeader()->logicalIndex(grid->isColumnHidden(0) ? 1 : 0)));
    });
    grid->verticalHeader()->hide();
    // What the user does to the columns is kept a moment later, once the drag ends.
    auto* keep = new QTimer(grid);
    keep->setSingleShot(true);
    keep->setInterval(500);
    QObject::connect(keep, &QTimer::timeout, grid,
                     [grid] { WindowMemory::saveColumns(grid->horizontalHeader(), grid->objectName()); });
    QObject::connect(header, &QHeaderView::sectionResized, keep, qOverload<>(&QTimer::start));
    QObject::connect(header, &QHeaderView::sectionMoved, keep, qOverload<>(&QTimer::start));
}

void fitGridColumns(QTableView* grid) {
    // Long texts get a bounded width; the user may widen them by hand.
    QHeaderView* header = grid->horizontalHeader();
    const int unbounded = header->maximumSectionSize();
    header->setMaximumSectionSize(grid->fontMetrics().averageCharWidth() * 40);
    grid->resizeColumnsToContents();
    header->setMaximumSectionSize(unbounded);
    WindowMemory::restoreColumns(grid->horizontalHeader(), grid->objectName());
}

GridSearchBox::GridSearchBox(Messenger& messenger, QWidget* parent)
    : QLineEdit(parent), m_messenger(messenger), m_pause(new QTimer(this)) {
    setObjectName("SearchBox");
    setPlaceholderText("Поиск");
    setClearButtonEnabled(true);
    setMinimumWidth(fontMetrics().averageCharWidth() * 24);
    hide();
    m_pause->setSingleShot(true);
    m_pause->setInterval(250);
    connect(m_pause, &QTimer::timeout, this, &GridSearchBox::applyNow);
    connect(this, &QLineEdit::textChanged, m_pause, qOverload<>(&QTimer::start));
    connect(this, &QLineEdit::returnPressed, this, [this] {
        applyNow();
        if (m_grid)
            m_grid->setFocus();
    });
}

void GridSearchBox::startOn(QTableView* grid) {
    auto* model = grid ? qobject_cast<GridModel*>(grid->model()) : nullptr;
    if (!model || !model->isShowing())
        return;
    m_grid = grid;
    blockSignals(true);
    setText(model->search());
    blockSignals(false);
    show();
    setFocus();
    selectAll();
}

void GridSearchBox::applyNow() {
    m_pause->stop();
    auto* model = m_grid ? qobject_cast<GridModel*>(m_grid->model()) : nullptr;
    if (!model || !model->isShowing())
        return;
    guarded(m_messenger, this, [&] { model->setSearch(text()); });
    if (model->rowCount() > 0)
        m_grid->setCurrentIndex(model->index(0, 1));
}

void GridSearchBox::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        clear();
        applyNow();
        hide();
        if (m_grid)
            m_grid->setFocus();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
