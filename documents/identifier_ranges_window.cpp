/*
 * Lists the identifier ranges from storage and lets the user add or remove one. showRanges
 * rebuilds the whole table from identifierRanges on opening and after each change, storing each
 * range's id in every cell of its row; addRange hands the entry fields to addIdentifierRange, and
 * removeRange removes the selected row's range after a confirmation. Storage work runs through
 * guarded with the messenger.
 */
#include "documents/identifier_ranges_window.h"

#include "core/errors.h"
#include "documents/document_messages.h"
#include "documents/item_identifiers.h"
#include "widgets/handler_guard.h"
#include "widgets/messenger.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QStringList kColumns{"Буквы",  "Первый номер", "Последний номер", "Страна",
                           "Выдано", "Осталось",     "Следующий"};

} // namespace

IdentifierRangesWindow::IdentifierRangesWindow(Storage& storage, Messenger& messenger, QWidget* parent)
    : QDialog(parent), m_storage(storage), m_messenger(messenger) {
    setObjectName("IdentifierRangesWindow");
    setWindowTitle("Номера отправлений (ШПИ)");
    resize(760, 420);
    auto* column = new QVBoxLayout(this);

    // Read-only, with whole rows selected one at a time, so currentRow names a single range.
    m_table = new QTableWidget(0, int(kColumns.size()), this);
    m_table->setObjectName("rangesTable");
    m_table->setHorizontalHeaderLabels(kColumns);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    column->addWidget(m_table, 1);

    auto* entry = new QHBoxLayout;
    // Each call puts a label and a named edit with its validator into the entry row, in the order
    // called.
    auto edit = [&](const char* name, const QString& label, QValidator* validator) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setValidator(validator);
        entry->addWidget(new QLabel(label, this));
        entry->addWidget(e);
        return e;
    };
    // One validator, owned by the dialog, serves both letter fields: up to two Latin letters of
    // either case, upper-cased in addRange; an empty field passes here and is refused by
    // addIdentifierRange.
    auto* twoLetters = new QRegularExpressionValidator(QRegularExpression("[A-Za-z]{0,2}"), this);
    m_letters = edit("lettersEdit", "Буквы", twoLetters);
    // Bounds go up to eight digits; the validator lets an empty field through, which toInt then
    // reports as not a number.
    m_first = edit("firstEdit", "с", new QIntValidator(0, 99999999, this));
    m_last = edit("lastEdit", "по", new QIntValidator(0, 99999999, this));
    m_country = edit("countryEdit", "Страна", twoLetters);
    m_country->setText("BY");
    auto* add = new QPushButton("Добавить", this);
    add->setObjectName("addButton");
    connect(add, &QPushButton::clicked, this, &IdentifierRangesWindow::addRange);
    entry->addWidget(add);
    column->addLayout(entry);

    auto* buttons = new QHBoxLayout;
    auto* remove = new QPushButton("Удалить", this);
    remove->setObjectName("removeButton");
    connect(remove, &QPushButton::clicked, this, &IdentifierRangesWindow::removeRange);
    auto* close = new QPushButton("Закрыть", this);
    close->setObjectName("closeButton");
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(remove);
    buttons->addStretch();
    buttons->addWidget(close);
    column->addLayout(buttons);

    guarded(m_messenger, this, [&] { showRanges(); });
}

void IdentifierRangesWindow::showRanges() {
    const QList<IdentifierRange> ranges = identifierRanges(m_storage);
    m_table->setRowCount(int(ranges.size()));
    for (int row = 0; row < ranges.size(); ++row) {
        const IdentifierRange& r = ranges[row];
        // A range whose next serial has passed its last one has nothing left and shows a dash
        // instead of an identifier.
        const QString next =
            r.next <= r.last ? s10Identifier(r.letters, r.next, r.country) : QStringLiteral("—");
        const QStringList cells{r.letters, QString::number(r.first),  QString::number(r.last),
                                r.country, QString::number(r.used()), QString::number(r.size() - r.used()),
                                next};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Every cell carries the range id, so any cell of the selected row can name the range.
            item->setData(Qt::UserRole, r.id);
            m_table->setItem(row, c, item);
        }
    }
}

void IdentifierRangesWindow::addRange() {
    guarded(m_messenger, this, [&] {
        bool firstOk = false, lastOk = false;
        const int first = m_first->text().toInt(&firstOk), last = m_last->text().toInt(&lastOk);
        if (!firstOk || !lastOk) {
            (firstOk ? m_last : m_first)->setFocus();
            throw UserError(document_messages::kEnterRangeBounds);
        }
        addIdentifierRange(m_storage, m_letters->text().toUpper(), first, last, m_country->text().toUpper());
        // Reached only when addIdentifierRange returned, so a refused range keeps its entries for
        // correcting.
        m_letters->clear();
        m_first->clear();
        m_last->clear();
        showRanges();
    });
}

void IdentifierRangesWindow::removeRange() {
    const int row = m_table->currentRow();
    if (row < 0) {
        m_messenger.information(this, document_messages::kChooseRangeToRemove);
        return;
    }
    // Nothing is asked when no row is chosen; a range already used is refused by
    // removeIdentifierRange after the user confirms.
    if (!m_messenger.warningOkNo(this, document_messages::kRemoveRangeQuestion))
        return;
    guarded(m_messenger, this, [&] {
        removeIdentifierRange(m_storage, m_table->item(row, 0)->data(Qt::UserRole).toLongLong());
        showRanges();
    });
}
