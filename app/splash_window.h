#pragma once

#include <QDialog>

// The start-up picture with the product name, shown modally for a fixed time.
class TForm10 : public QDialog {
    Q_OBJECT
public:
    explicit TForm10(int durationMs, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
