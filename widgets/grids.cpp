#include "widgets/grids.h"

#include "widgets/grid_model.h"
#include "widgets/handler_guard.h"
#include "widgets/window_memory.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QTableView>
#include <QTimer>
#include <algorithm>

namespace {

// The widest a column is made to fit its texts; the user may widen it by hand.
int fittedWidthBound(const QTableView* grid) {
    return grid->fontMetrics().averageCharWidth() * 40;
}

// Widens the columns to the texts of the rows in view as the grid scrolls, since
// the rows of a large grid arrive only as they are shown. A column never shrinks
// (the grid would jitter) and one the user resized by hand is left as it is.
class ColumnFitter : public QObject {
public:
    explicit ColumnFitter(QTableView* grid) : QObject(grid), m_grid(grid), m_pause(new QTimer(this)) {
        m_pause->setSingleShot(true);
        m_pause->setInterval(50);
        connect(m_pause, &QTimer::timeout, this, &ColumnFitter::fit);
        auto later = [this] { m_pause->start(); };
        connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, this, later);
        connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, later);
        QHeaderView* header = grid->horizontalHeader();
        connect(header, &QHeaderView::sectionResized, this, [this](int section) {
            if (m_byHand)
                m_handSized.insert(section);
        });
        header->viewport()->installEventFilter(this);
    }

protected:
    // A resize between the press and the release of a mouse button on the header is the user's.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            m_byHand = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            QTimer::singleShot(0, this, [this] { m_byHand = false; });
        return false;
    }

private:
    void fit() {
        QAbstractItemModel* model = m_grid->model();
        if (model != m_model) {
            m_model = model; // other columns: what the user sized belonged to the others
            m_handSized.clear();
        }
        if (!model || model->rowCount() == 0)
            return;
        const int top = m_grid->rowAt(0);
        int bottom = m_grid->rowAt(m_grid->viewport()->height() - 1);
        if (bottom < 0)
            bottom = model->rowCount() - 1;
        const int bound = fittedWidthBound(m_grid);
        QHeaderView* header = m_grid->horizontalHeader();
        for (int column = 0; column < model->columnCount(); ++column) {
            if (header->isSectionHidden(column) || m_handSized.contains(column))
                continue;
            int wanted = 0;
            for (int row = std::max(top, 0); row <= bottom; ++row)
                wanted = std::max(wanted, m_grid->sizeHintForIndex(model->index(row, column)).width());
            wanted = std::min(wanted + 2 * m_grid->showGrid(), bound);
            if (wanted > header->sectionSize(column))
                header->resizeSection(column, wanted);
        }
    }

    QTableView* m_grid;
    QTimer* m_pause;
    QPointer<QAbstractItemModel> m_model;
    QSet<int> m_handSized;
    bool m_byHand = false;
};

} // namespace

void setUpGrid(QTableView* grid) {
    QHeaderView* header = grid->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionsMovable(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    grid->setSortingEnabled(true);
    // After a sort the grid starts again at its first row, as after opening it.
    QObject::connect(header, &QHeaderView::sortIndicatorChanged, grid, [grid, header] {
        // A column the grid cannot sort by leaves the order, and the indicator, as they were.
        if (auto* gridModel = qobject_cast<GridModel*>(grid->model());
            gridModel && header->sortIndicatorSection() != gridModel->sortColumn()) {
            QSignalBlocker quiet(header);
            header->setSortIndicator(gridModel->sortColumn(), gridModel->sortOrder());
            header->viewport()->update();
            return;
        }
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
    new ColumnFitter(grid);
}

void fitGridColumns(QTableView* grid) {
    // Long texts get a bounded width; the user may widen them by hand.
    QHeaderView* header = grid->horizontalHeader();
    const int unbounded = header->maximumSectionSize();
    header->setMaximumSectionSize(fittedWidthBound(grid));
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
