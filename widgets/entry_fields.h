#pragma once

#include <QLineEdit>
#include <QStringList>
#include <functional>

class QKeyEvent;
class QListWidget;

// Which keystrokes a text field lets through.
enum class KeyFilter { Any, Name, Digit, Decimal };

// Sets a text field up as the reference cards want it: at most maxLength
// characters, the key filter applied to every keystroke, everything shown in upper
// case when upperCase is set (typed or pasted), and Enter moving to the next control.
void setUpField(QLineEdit* field, int maxLength, KeyFilter filter, bool upperCase);

// Enter in the widget moves the focus to the next control instead of pressing the
// dialog's default button.
void enterMovesFocus(QWidget* widget);

// Whether releasing this key starts a completion of the field: only a key that
// typed something does. Backspace, Delete, Left and Right never complete, so that
// removing the completed tail sticks, and releasing Shift must not take the
// completion's selection away.
bool startsCompletion(const QKeyEvent& key);

// When handler runs after the user moved the focus out of a field.
enum class ExitTiming {
    AtOnce,  // before the control the focus went to sees anything
    Settled, // once the focus change has finished, and only if the window is still open, the focus
             // did not come back and no box of another window is open: a message box opened in the
             // middle of a focus change would swallow the click that caused it
};

// Runs handler whenever the user leaves field; switching to another window or
// opening a popup list does not count as leaving.
void onExit(QWidget* field, ExitTiming timing, std::function<void()> handler);

// A text field with a drop-down list of directory rows to pick from: the list
// opens from its arrow, with F4 or Alt+Down, or when the program asks for it.
class LookupEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit LookupEdit(const QString& name, QWidget* parent = nullptr);

    // The texts the list offers, one per row.
    void setChoices(const QStringList& choices);
    void openList();
    // The drop-down list, named after the field with "List" appended.
    QListWidget* list() const { return m_list; }

signals:
    // The user picked a row of the list; the field shows it already.
    void chosen(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choose(int row);

    QListWidget* m_list = nullptr;
};
