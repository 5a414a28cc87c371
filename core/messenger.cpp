/*
 * Wraps QMessageBox with fixed Russian titles. Both questions make No the default button, so
 * pressing Enter answers false.
 */
#include "core/messenger.h"

#include <QMessageBox>

void Messenger::information(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, QString(), text);
}

void Messenger::error(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, "Ошибка", text);
}

bool Messenger::warningOkNo(QWidget* parent, const QString& text) {
    return QMessageBox::warning(parent, "Внимание", text, QMessageBox::Ok | QMessageBox::No, QMessageBox::No) ==
           QMessageBox::Ok;
}

bool Messenger::questionYesNo(QWidget* parent, const QString& text) {
    return QMessageBox::question(parent, "Подтверждение", text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}
