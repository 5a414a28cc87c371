/*
 * Gives text fields their keyboard and focus behaviour by attaching small QObject helpers that
 * make the field their parent and install themselves as its event filters, so they live exactly as
 * long as the field. setUpField and enterMovesFocus attach a FieldKeys (and, for upper case, a
 * validator); onExit attaches a FieldExit that calls the handler when focus leaves. LookupEdit
 * owns a popup QListWidget: openList sizes, places and focuses it, and a click or activation goes
 * through choose, which writes the row's text back and emits chosen. startsCompletion sorts key
 * presses for completion logic elsewhere.
 */
#include "widgets/entry_fields.h"

#include "core/common.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QValidator>
#include <algorithm>

namespace {

// Shows and keeps a field's text in upper case, whether typed or pasted.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        // The text is replaced by UpperCaseRus's result and always judged Acceptable, so no
        // keystroke or paste is refused, only rewritten.
        input = UpperCaseRus(input);
        return Acceptable;
    }
};

// The keystrokes of one field: Enter moves on, the key filter swallows what the
// field does not take.
class FieldKeys : public QObject {
public:
    // Parenting to the field means callers can simply new this object; it is deleted with the
    // field.
    FieldKeys(QWidget* field, KeyFilter filter) : QObject(field), m_filter(filter) {
        field->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // A Tab moves the focus as the dialog orders its controls.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            // sendEvent is synchronous, and returning true keeps Enter from reaching the field or
            // the dialog's default button.
            QApplication::sendEvent(watched, &tab);
            return true;
        }
        const QString text = key->text();
        // Only one printable character is filtered; control keys, empty text and multi-character
        // input pass untouched.
        if (m_filter == KeyFilter::Any || text.size() != 1 || !text[0].isPrint())
            return false;
        const QChar passed = filtered(text[0]);
        // A null result means the filter refuses the key, so the event is eaten.
        if (passed.isNull())
            return true;
        if (passed == text[0])
            return false;
        // The filter turned the key into another character: that one is typed instead.
        if (auto* edit = qobject_cast<QLineEdit*>(watched))
            edit->insert(passed);
        return true;
    }

private:
    // Any falls through to return the key unchanged, which eventFilter treats as letting it pass.
    QChar filtered(QChar key) const {
        switch (m_filter) {
        case KeyFilter::Name:
            return NameKeyFilter(key);
        case KeyFilter::Digit:
            return DigitKeyFilter(key);
        case KeyFilter::Decimal:
            return DecimalKeyFilter(key);
        case KeyFilter::Any:
            break;
        }
        return key;
    }

    KeyFilter m_filter;
};

// Watches a field for the user leaving it.
class FieldExit : public QObject {
public:
    FieldExit(QWidget* field, ExitTiming timing, std::function<void()> handler)
        : QObject(field), m_field(field), m_timing(timing), m_handler(std::move(handler)) {
        field->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::FocusOut)
            return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // LookupEdit's own list is a Qt::Popup, so opening it does not count as leaving the field.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return false;
        if (m_timing == ExitTiming::AtOnce) {
            m_handler();
            return false;
        }
        // A zero-delay timer runs after the pending focus events; with this as context it is
        // dropped if the field is destroyed first.
        QTimer::singleShot(0, this, [this] {
            // A box that the click's own command opened in the meantime has said what was wrong already;
            // judging the field as well would stack a second, unrelated message on it.
            const QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal != m_field->window())
                return;
            // Nothing runs if the window closed or the focus came back to the field.
            if (m_field->window()->isVisible() && !m_field->hasFocus())
                m_handler();
        });
        return false;
    }

private:
    QWidget* m_field;
    ExitTiming m_timing;
    std::function<void()> m_handler;
};

} // namespace

void onExit(QWidget* field, ExitTiming timing, std::function<void()> handler) {
    new FieldExit(field, timing, std::move(handler));
}

void setUpField(QLineEdit* field, int maxLength, KeyFilter filter, bool upperCase) {
    field->setMaxLength(maxLength);
    if (upperCase)
        field->setValidator(new UpperCaseValidator(field));
    new FieldKeys(field, filter);
}

void enterMovesFocus(QWidget* widget) {
    new FieldKeys(widget, KeyFilter::Any);
}

LookupEdit::LookupEdit(const QString& name, QWidget* parent) : QLineEdit(parent) {
    setObjectName(name);
    m_list = new QListWidget(this);
    m_list->setObjectName(name + "List");
    // Qt::Popup makes the child list its own top-level window, closed by clicks outside it.
    m_list->setWindowFlags(Qt::Popup);
    m_list->installEventFilter(this);
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { choose(m_list->row(item)); });
    connect(m_list, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { choose(m_list->row(item)); });
    QAction* arrow = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    arrow->setToolTip("Открыть список");
    connect(arrow, &QAction::triggered, this, &LookupEdit::openList);
}

void LookupEdit::setChoices(const QStringList& choices) {
    // Hidden first, so an open list never shows the old rows while they change.
    m_list->hide();
    m_list->clear();
    m_list->addItems(choices);
}

void LookupEdit::openList() {
    if (m_list->count() == 0)
        return;
    // The row the field shows is the current one, or the first.
    const QList<QListWidgetItem*> same = m_list->findItems(text().trimmed(), Qt::MatchFixedString);
    m_list->setCurrentRow(same.isEmpty() ? 0 : m_list->row(same.first()));
    // Wide enough for the longest choice, so that no name is cut, within the screen.
    const int rows = std::min(m_list->count(), 12);
    const int frame = 2 * m_list->frameWidth();
    // Without a screen a 1024×768 area is assumed.
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    const int wanted = m_list->sizeHintForColumn(0) + frame +
                       (m_list->count() > rows ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0) + 8;
    m_list->setFixedSize(std::min(std::max(width(), wanted), screen.width()),
                         rows * m_list->sizeHintForRow(0) + frame);
    QPoint at = mapToGlobal(QPoint(0, height()));
    // With screen.right() 1919, a 400-wide list and x 1700, x becomes 1519; the max keeps the
    // range valid for a list as wide as the screen.
    at.setX(std::clamp(at.x(), screen.left(), std::max(screen.left(), screen.right() - m_list->width())));
    m_list->move(at);
    m_list->show();
    m_list->setFocus();
}

void LookupEdit::choose(int row) {
    m_list->hide();
    // row comes from the list's own item signals, so it names an existing item.
    setText(m_list->item(row)->text());
    setFocus();
    // Emitted after setText, so receivers already see the chosen text.
    emit chosen(row);
}

void LookupEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F4 ||
        (event->key() == Qt::Key_Down && event->modifiers() & Qt::AltModifier)) {
        openList();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

bool LookupEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        m_list->hide();
        setFocus();
        return true;
    }
    return QLineEdit::eventFilter(watched, event);
}

bool startsCompletion(const QKeyEvent& key) {
    switch (key.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
        return false;
    default:
        // Shift and other bare modifiers carry empty text and so return false.
        return !key.text().isEmpty() && key.text().front().isPrint();
    }
}
