#pragma once

#include <QAbstractScrollArea>
#include <QSizeF>
#include <functional>

// Sheets of paper one under the other, painted only while they are in view: a
// document of thousands of sheets opens at once and scrolls as fast as one. The
// document paints a sheet when asked; the view keeps no picture of it.
class SheetView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Paints one sheet with the top left corner of its paper at the painter's
    // origin, pixelsPerPoint device pixels to a point.
    using PaintSheet = std::function<void(QPainter& painter, int sheet, qreal pixelsPerPoint)>;

    explicit SheetView(QWidget* parent = nullptr);

    // The document: how many sheets, the size of a sheet's paper in points.
    void setSheets(int count, QSizeF paperPoints, PaintSheet paint);
    // A document still growing: the new number of sheets, the view staying where it is.
    void setSheetCount(int count);

    int sheetCount() const { return m_count; }
    // The sheet at the top of the view, from 0.
    int currentSheet() const;
    qreal zoom() const { return m_zoom; } // screen pixels per point

public slots:
    void showSheet(int sheet);
    void setZoom(qreal pixelsPerPoint);
    void zoomIn();
    void zoomOut();
    void fitToWidth();
    void fitSheet();

signals:
    // A sheet was painted: what a test counts to see that only sheets in view are.
    void sheetPainted(int sheet);
    void currentSheetChanged(int sheet);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class Fit { None, Width, Sheet };
    QSizeF paperPixels() const;
    int stride() const; // pixels from the top of a sheet to the top of the next
    void updateScrollBars();
    void fitAt(Fit fit);
    void applyFit();

    int m_count = 0;
    QSizeF m_paper;
    PaintSheet m_paint;
    qreal m_zoom = 1;
    Fit m_fit = Fit::Width;
    int m_lastReported = -1;
};
