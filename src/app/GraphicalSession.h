#pragma once
// The window program needs a display. Qt ends a program whose platform plugin cannot start with
// abort() (exit 134 and perhaps a core file); the program says instead that it needs a graphical
// session, and exits with 1.
#include <QtGlobal>

#include <QString>

// What the program says, in the words of the rest of it, with Qt's own words when there are some.
QString NoGraphicalSessionText(const QString &platformMessage = QString());

// False when nothing names a display: no DISPLAY, no WAYLAND_DISPLAY and no platform chosen with
// QT_QPA_PLATFORM (offscreen, vnc...). A display that is named but cannot be reached is found by
// the guard below.
bool GraphicalSessionExpected();

// While it lives, Qt's fatal messages (the platform plugin that cannot start while the
// application object is made) print NoGraphicalSessionText and end the process with exit code 1.
class TPlatformStartGuard {
public:
    TPlatformStartGuard();
    ~TPlatformStartGuard();
    TPlatformStartGuard(const TPlatformStartGuard &) = delete;
    TPlatformStartGuard &operator=(const TPlatformStartGuard &) = delete;

private:
    QtMessageHandler m_previous;
};
