#pragma once

#include <QByteArray>
#include <QStringList>

#include <sys/types.h>

// An X server of the test's own (Xvfb), made before the application object: DISPLAY points at it
// and Qt's platform is xcb for the life of the object, so that a test can drive what only a real
// display has (a tray host, a window manager, xdotool's pointer). Programs started on it end with it.
class XDisplay {
public:
    XDisplay();
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    bool isRunning() const { return !m_display.isEmpty(); }
    const QByteArray& display() const { return m_display; }
    // Starts a program on the display (a tray host, a window manager); false when it cannot start.
    bool Start(const QStringList& program);
    // Runs a program on the display to its end (xdotool); its exit code, or -1.
    static int Run(const QStringList& program);

private:
    pid_t m_server = 0;
    QList<pid_t> m_programs;
    QByteArray m_display;
    QByteArray m_oldDisplay;
    QByteArray m_oldPlatform;
};
