#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

// Switching the input keyboard layout. The desktop decides layouts on Linux, so
// the platform part here can only ask; where nothing can be asked it does nothing.
class KeyboardLayouts {
public:
    virtual ~KeyboardLayouts() = default;
    // The name of the current input layout, as the platform gives it (may be empty).
    virtual QString currentLayout() const { return {}; }
    // Loads and activates a layout by its 8-digit identifier ("00000419" Russian).
    virtual void activate(const QString& layoutId, int flags) {
        (void)layoutId;
        (void)flags;
    }
    // Queued switches run in this object's context: one still queued when the
    // layouts go away is dropped with it instead of reaching a destroyed object.
    QObject* context() { return &m_context; }

private:
    QObject m_context;
};

// The keyboard layouts an X server is configured with, in the order of their groups, from the value of its
// _XKB_RULES_NAMES property: rules, model, layouts, variants and options, each ended by a NUL, the layouts
// separated by commas ("evdev\0pc105\0us,ru\0,\0grp:alt_shift_toggle\0" gives us, ru).
QStringList configuredLayouts(const QByteArray& rulesNames);

// The keyboard group among the configured layouts that a layout identifier asks for ("00000419" the Russian
// layout "ru", "00000409" the US English layout "us"); -1 when no configured layout is that one.
int layoutGroup(const QStringList& layouts, const QString& layoutId);

// "RUS" or "ENG": asks for the Russian or US English layout without waiting for
// the switch; any other text does nothing. The switch runs once the event loop
// next turns. Returns the layout identifier asked for, or an empty text.
QString SwitchKeyboard(KeyboardLayouts& layouts, const QString& language);
