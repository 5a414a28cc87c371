#include "app/translations.h"
#include "widgets/widget_messages.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

// Qt's own texts speak Russian once the translations are loaded: the standard
// buttons of message boxes and the labels of the file dialog.
class TranslationsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(loadQtTranslations(*QCoreApplication::instance())); }

    void standardButtonsAreRussian() {
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::Ok);
        QCOMPARE(box.button(QMessageBox::Yes)->text().remove('&'), "Да");
        QCOMPARE(box.button(QMessageBox::No)->text().remove('&'), "Нет");
        QCOMPARE(box.button(QMessageBox::Cancel)->text().remove('&'), "Отмена");
        // The program's own standard Cancel buttons take the same translation.
        QCOMPARE(widget_messages::standardCancel(), "Отмена");
    }

    void theFileDialogIsRussian() {
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        auto* name = dialog.findChild<QLabel*>("fileNameLabel");
        QVERIFY(name);
        QVERIFY2(name->text().remove('&').startsWith("Имя файла"), qPrintable(name->text()));
        auto* look = dialog.findChild<QLabel*>("lookInLabel");
        QVERIFY(look);
        QVERIFY2(!look->text().contains("Look"), qPrintable(look->text()));
    }
};

QTEST_MAIN(TranslationsTest)
#include "translations_test.moc"
