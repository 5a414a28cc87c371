#include "widgets/messenger.h"

#include <QMessageBox>

namespace {
// The texts break lines with a carriage return, which a message box shows as a
// line break only when it is a line feed.
QString shown(QString text) {
    return text.replace("\r\n", "\n").replace('\r', '\n');
}
} // namespace

void Messenger::information(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, QString(), shown(text));
}

void Messenger::error(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, "Ошибка", shown(text));
}

bool Messenger::warningOkNo(QWidget* parent, const QString& text) {
    return QMessageBox::warning(parent, "Внимание", shown(text), QMessageBox::Ok | QMessageBox::No,
                                QMessageBox::No) == QMessageBox::Ok;
}

bool Messenger::questionYesNo(QWidget* parent, const QString& text) {
    // Yes, the first button, is the default, so that Enter confirms.
    return QMessageBox::question(parent, "Подтверждение", shown(text), QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}
