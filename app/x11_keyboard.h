#pragma once

#include "app/keyboard.h"

// The keyboard layouts of an X11 desktop: the layout asked for is switched to by locking the keyboard group
// of that layout among the ones the X server is configured with, and the group found at start is locked
// again when the layouts go away, at the end of the program. Where there is no X server to ask (Wayland,
// a headless run) or the layout is not configured, nothing is switched, and the log says so once.
class X11KeyboardLayouts : public KeyboardLayouts {
public:
    X11KeyboardLayouts();
    ~X11KeyboardLayouts() override;
    X11KeyboardLayouts(const X11KeyboardLayouts&) = delete;
    X11KeyboardLayouts& operator=(const X11KeyboardLayouts&) = delete;

    QString currentLayout() const override;
    void activate(const QString& layoutId, int flags) override;

private:
    void cannotSwitch(const QString& why);
    int currentGroup() const;

    void* m_display = nullptr; // the X connection (Display*), none where there is no X server
    QStringList m_layouts;     // the configured layouts, in group order
    int m_groupAtStart = -1;   // the group to go back to, once a switch was made
    bool m_told = false;       // the log has said why nothing is switched
};
