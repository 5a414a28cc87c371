/*
 * Draws a fixed-size frameless start-up dialog centred on the primary screen: a sky gradient, an
 * envelope and the product name. A single-shot timer of the given length calls accept, so exec()
 * on the dialog returns after that time.
 */
#include "app/splash_window.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>

TForm10::TForm10(int durationMs, QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog) {
    setObjectName("TForm10");
    setFixedSize(494, 350);
    // Without a primary screen the dialog keeps its default position.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    auto* timer = new QTimer(this);
    timer->setObjectName("Timer1");
    timer->setSingleShot(true);
    timer->setInterval(durationMs);
    connect(timer, &QTimer::timeout, this, &QDialog::accept);
    timer->start();
}

void TForm10::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0, QColor(225, 236, 248));
    sky.setColorAt(1, QColor(170, 196, 228));
    p.fillRect(rect(), sky);
    // An envelope behind the name.
    QRectF envelope(97, 95, 300, 170);
    p.setPen(QPen(QColor(90, 110, 150), 3));
    p.setBrush(QColor(250, 248, 240));
    p.drawRect(envelope);
    // The two lines from the top corners to the centre form the envelope's flap.
    p.drawLine(envelope.topLeft(), envelope.center());
    p.drawLine(envelope.topRight(), envelope.center());
    QFont font("DejaVu Sans", 40, QFont::Bold, true);
    p.setFont(font);
    p.setPen(QColor(20, 60, 200));
    p.drawText(rect(), Qt::AlignCenter, "Tarvella");
}
