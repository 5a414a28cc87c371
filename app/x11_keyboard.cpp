/*
 * Switches X11 keyboard layouts through XKB over a display connection of its own, opened at
 * construction, where the configured layouts are read from the root window's rules property.
 * activate remembers the group in use and then locks the group of the asked layout. The destructor
 * locks the remembered group again and closes the connection. currentLayout maps the locked group
 * back to a name from the same list. Without a connection or a known layout, activate only logs,
 * and only the first reason.
 */
#include "app/x11_keyboard.h"

#include <QDebug>
#include <QGuiApplication>

// The X headers last: their macros (None, Bool, Status) would clash with names above.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

Display* display(void* handle) {
    return static_cast<Display*>(handle);
}

// The value of the root window's _XKB_RULES_NAMES property, which records how the keyboard was configured.
QByteArray rulesNames(Display* d) {
    // With only_if_exists set to True, XInternAtom returns None (0) when the atom was never
    // created, so a server without the property yields an empty value.
    const Atom property = XInternAtom(d, "_XKB_RULES_NAMES", True);
    if (property == 0)
        return {};
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QByteArray value;
    // The length is counted in 32-bit units, so up to 4096 bytes are read. Only 8-bit string data
    // is kept, and the buffer Xlib allocated is freed whatever the outcome.
    if (XGetWindowProperty(d, DefaultRootWindow(d), property, 0, 1024, False, XA_STRING, &type, &format,
                           &count, &after, &data) == Success &&
        data && format == 8)
        value = QByteArray(reinterpret_cast<const char*>(data), int(count));
    if (data)
        XFree(data);
    return value;
}

} // namespace

X11KeyboardLayouts::X11KeyboardLayouts() {
    // Only a program shown through X11 switches the X keyboard: on Wayland the compositor owns the layouts.
    if (QGuiApplication::platformName() != "xcb")
        return;
    int major = XkbMajorVersion, minor = XkbMinorVersion, error = 0, event = 0, reason = 0;
    Display* d = XkbOpenDisplay(nullptr, &event, &error, &major, &minor, &reason);
    if (!d)
        return;
    m_display = d;
    m_layouts = configuredLayouts(rulesNames(d));
}

X11KeyboardLayouts::~X11KeyboardLayouts() {
    if (!m_display)
        return;
    if (m_groupAtStart >= 0) {
        XkbLockGroup(display(m_display), XkbUseCoreKbd, unsigned(m_groupAtStart));
        XFlush(display(m_display));
    }
    XCloseDisplay(display(m_display));
}

int X11KeyboardLayouts::currentGroup() const {
    XkbStateRec state;
    if (!m_display || XkbGetState(display(m_display), XkbUseCoreKbd, &state) != Success)
        return -1;
    return state.group;
}

QString X11KeyboardLayouts::currentLayout() const {
    const int group = currentGroup();
    return group >= 0 && group < m_layouts.size() ? m_layouts[group] : QString();
}

void X11KeyboardLayouts::activate(const QString& layoutId, int flags) {
    (void)flags;
    if (!m_display)
        return cannotSwitch(QStringLiteral("no X11 display (platform %1): the desktop keeps its own layout")
                                .arg(QGuiApplication::platformName()));
    const int group = layoutGroup(m_layouts, layoutId);
    if (group < 0)
        return cannotSwitch(QStringLiteral("layout %1 is not among the configured layouts (%2)")
                                .arg(layoutId, m_layouts.join(',')));
    const int before = currentGroup();
    // Only the first successful read is kept, so the destructor returns to the group in use before
    // any switch. If that read fails, the value stays -1 and the next activate tries again.
    if (m_groupAtStart < 0)
        m_groupAtStart = before;
    XkbLockGroup(display(m_display), XkbUseCoreKbd, unsigned(group));
    XFlush(display(m_display));
}

void X11KeyboardLayouts::cannotSwitch(const QString& why) {
    if (m_told)
        return;
    m_told = true;
    qInfo().noquote() << "Keyboard layout not switched:" << why;
}
