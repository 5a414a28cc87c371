/*
 * Sheets are laid out one below another at a stride of scaled paper height plus a gap, and only
 * those meeting the repainted area are painted through the document's callback. The vertical
 * scroll value in pixels is the only position kept; currentSheet is derived from it. Every zoom,
 * fit or resize remembers the sheet in view, rescales, then scrolls back to it through showSheet.
 * A fit mode, width at first, recomputes the zoom on each resize until setZoom sets one
 * explicitly.
 */
#include "widgets/sheet_view.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kGap = 12; // pixels around and between sheets
constexpr qreal kZoomStep = 1.25;
constexpr qreal kMinZoom = 0.1;
constexpr qreal kMaxZoom = 8;

} // namespace

SheetView::SheetView(QWidget* parent) : QAbstractScrollArea(parent) {
    // Always there, so that fitting to the width does not make it come and go.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        const int sheet = currentSheet();
        if (sheet != m_lastReported) {
            m_lastReported = sheet;
            emit currentSheetChanged(sheet);
        }
    });
}

void SheetView::setSheets(int count, QSizeF paperPoints, PaintSheet paint) {
    m_count = count;
    m_paper = paperPoints;
    m_paint = std::move(paint);
    // Reset so that showSheet(0) reports the new document's first sheet even when the previous
    // document was also at sheet 0.
    m_lastReported = -1;
    applyFit();
    showSheet(0);
    viewport()->update();
}

void SheetView::setSheetCount(int count) {
    // The stride does not change, so keeping the pixel value keeps the same sheet at the top while
    // sheets are appended.
    const int top = verticalScrollBar()->value();
    m_count = count;
    updateScrollBars();
    verticalScrollBar()->setValue(top);
    viewport()->update();
}

QSizeF SheetView::paperPixels() const {
    return m_paper * m_zoom;
}

int SheetView::stride() const {
    return int(std::ceil(paperPixels().height())) + kGap;
}

int SheetView::currentSheet() const {
    if (m_count == 0)
        return 0;
    const QScrollBar* bar = verticalScrollBar();
    // At the end of the bar the last sheet is current even when it cannot reach the top of the
    // view; with maximum 0 everything fits and the first sheet stays current.
    if (bar->value() == bar->maximum() && bar->maximum() > 0)
        return m_count - 1;
    // Rounds to the nearest sheet: with stride 800, a value of 1250 gives (1250 + 400) / 800 = 2,
    // since sheet 1 is more than half scrolled past.
    return std::clamp((bar->value() + stride() / 2) / stride(), 0, m_count - 1);
}

void SheetView::showSheet(int sheet) {
    // Ranges first: setValue is clamped to the range, which a new zoom or count changes.
    updateScrollBars();
    // At value k * stride, sheet k is drawn at kGap from the top, with the gap above it showing.
    verticalScrollBar()->setValue(std::clamp(sheet, 0, std::max(0, m_count - 1)) * stride());
    if (currentSheet() != m_lastReported) {
        m_lastReported = currentSheet();
        emit currentSheetChanged(m_lastReported);
    }
}

void SheetView::setZoom(qreal pixelsPerPoint) {
    m_fit = Fit::None;
    const int sheet = currentSheet();
    m_zoom = std::clamp(pixelsPerPoint, kMinZoom, kMaxZoom);
    showSheet(sheet);
    viewport()->update();
}

void SheetView::zoomIn() {
    setZoom(m_zoom * kZoomStep);
}

void SheetView::zoomOut() {
    setZoom(m_zoom / kZoomStep);
}

void SheetView::fitToWidth() {
    fitAt(Fit::Width);
}

void SheetView::fitSheet() {
    fitAt(Fit::Sheet);
}

// The zoom follows the window from now on; the sheet in view stays in view.
void SheetView::fitAt(Fit fit) {
    m_fit = fit;
    const int sheet = currentSheet();
    applyFit();
    showSheet(sheet);
    viewport()->update();
}

void SheetView::applyFit() {
    // Without a paper size there is nothing to divide by, so the zoom stays as it was.
    if (m_fit == Fit::None || m_paper.isEmpty())
        return;
    const QSize room = viewport()->size() - QSize(2 * kGap, 2 * kGap);
    // E.g. 600 pixels of room over 595-point paper gives about 1.008 pixels per point; Sheet mode
    // takes the height's ratio instead when that is smaller.
    qreal zoom = room.width() / m_paper.width();
    if (m_fit == Fit::Sheet)
        zoom = std::min(zoom, room.height() / m_paper.height());
    m_zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
}

void SheetView::updateScrollBars() {
    const QSize view = viewport()->size();
    const int height = kGap + m_count * stride();
    verticalScrollBar()->setRange(0, std::max(0, height - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setSingleStep(std::max(1, stride() / 20));
    const int width = int(std::ceil(paperPixels().width())) + 2 * kGap;
    horizontalScrollBar()->setRange(0, std::max(0, width - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    horizontalScrollBar()->setSingleStep(std::max(1, width / 20));
}

void SheetView::resizeEvent(QResizeEvent* event) {
    const int sheet = currentSheet();
    QAbstractScrollArea::resizeEvent(event);
    applyFit();
    showSheet(sheet);
}

void SheetView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Home:
        showSheet(0);
        break;
    case Qt::Key_End:
        showSheet(m_count - 1);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

void SheetView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.fillRect(event->rect(), palette().color(QPalette::Mid));
    if (m_count == 0 || !m_paint)
        return;
    const QSize paper(int(std::ceil(paperPixels().width())), int(std::ceil(paperPixels().height())));
    const int viewWidth = viewport()->width();
    // Paper narrower than the view is centred and the horizontal scroll value is ignored; wider
    // paper scrolls, with a gap at its left.
    const int left = paper.width() + 2 * kGap <= viewWidth ? (viewWidth - paper.width()) / 2
                                                           : kGap - horizontalScrollBar()->value();
    const int top = verticalScrollBar()->value();
    // Starts at the first sheet whose slot can reach the top of the view and stops at the first
    // one starting below the viewport.
    for (int k = std::max(0, (top - kGap) / stride()); k < m_count; ++k) {
        const QRect sheet(left, kGap + k * stride() - top, paper.width(), paper.height());
        if (sheet.top() >= viewport()->height())
            break;
        // Sheets outside the area being repainted are neither painted nor reported.
        if (!sheet.intersects(event->rect()))
            continue;
        painter.fillRect(sheet, Qt::white);
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawRect(sheet.adjusted(0, 0, -1, -1));
        painter.save();
        painter.translate(sheet.topLeft());
        painter.setClipRect(QRect(QPoint(0, 0), sheet.size()));
        m_paint(painter, k, m_zoom);
        painter.restore();
        emit sheetPainted(k);
    }
}
