#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

// A real X server of the test's own (Xvfb, no TCP) with a real window manager (openbox) on it;
// the display's name is put into DISPLAY. Both end with the object, and with the test program
// when that aborts.
class XServer {
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Empty when the server and the window manager run; otherwise why they do not.
    const QString& startError() const { return m_error; }
    const QByteArray& display() const { return m_display; }

    // Runs xdotool with `arguments` on this display; false when it fails.
    bool Xdotool(const QStringList& arguments) const;

private:
    bool StartWindowManager();

    QProcess m_server;
    QProcess m_windowManager;
    QByteArray m_display;
    QString m_error;
};
