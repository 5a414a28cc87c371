#include "support/modal.h"
#include "widgets/messenger.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>

// The boxes as the operator meets them: which answer Enter gives.
class MessengerTest : public QObject {
    Q_OBJECT
private slots:
    void enterAnswersYesToAQuestion() {
        // Enter keeps what was typed (the addressee question adds the addressee instead of clearing the
        // names).
        Messenger messenger;
        bool answer = false;
        bool yesIsDefault = false;
        whileModal(
            [&](QDialog* dialog) {
                auto* box = qobject_cast<QMessageBox*>(dialog);
                QVERIFY(box);
                yesIsDefault = box->defaultButton() == box->button(QMessageBox::Yes);
                QTest::keyClick(box, Qt::Key_Return);
            },
            [&] { answer = messenger.questionYesNo(nullptr, "Добавить адресата?"); });
        QVERIFY(answer);
        QVERIFY(yesIsDefault);
    }
};

QTEST_MAIN(MessengerTest)
#include "messenger_test.moc"
