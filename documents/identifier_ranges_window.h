#pragma once

#include <QDialog>

class Messenger;
class QLineEdit;
class QTableWidget;
class Storage;

// The ranges of item identifiers the post allotted, for the administrator: each
// range with how many identifiers it gave out and how many are left; a new range
// is entered below, a range of which nothing was given out can be removed.
class IdentifierRangesWindow : public QDialog {
    Q_OBJECT
public:
    IdentifierRangesWindow(Storage& storage, Messenger& messenger, QWidget* parent = nullptr);

public slots:
    void addRange();
    void removeRange();

private:
    void showRanges();

    Storage& m_storage;
    Messenger& m_messenger;
    QTableWidget* m_table = nullptr;
    QLineEdit* m_letters = nullptr;
    QLineEdit* m_first = nullptr;
    QLineEdit* m_last = nullptr;
    QLineEdit* m_country = nullptr;
};
