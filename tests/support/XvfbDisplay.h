#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// An X server of the test's own (Xvfb, no TCP), made before the application object: for the life
// of the object DISPLAY points at it and Qt's platform is xcb (a test may choose another after),
// so that a test can drive what only a real display has (a key grab, a tray host, a window
// manager, xdotool's pointer). The server and the programs started on it end with the object, and
// with the test program when that aborts; the environment is then as it was.
class XvfbDisplay {
public:
    struct Options {
        // That many 1024 × 768 monitors side by side: RandR monitors of one wide screen, which Qt
        // reports as its screens.
        int monitors = 1;
        // openbox manages the windows; the object is made once it does.
        bool windowManager = false;
        // Qt's scale factor for the application made on the display.
        int scale = 1;
    };

    XvfbDisplay() : XvfbDisplay(Options{}) {}
    explicit XvfbDisplay(const Options& options);
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // Empty when the server (and what the options ask for) runs; otherwise why it does not.
    const QString& startError() const { return m_error; }
    bool isRunning() const { return m_error.isEmpty(); }
    const QByteArray& display() const { return m_display; }

    // Starts a program on the display (a tray host, a compositor) that ends with it; false when it
    // cannot start.
    bool Start(const QStringList& program);
    // Runs a program on the display to its end; its exit code, or -1.
    static int Run(const QStringList& program);
    // Runs xdotool with `arguments`; true when it succeeds.
    static bool Xdotool(const QStringList& arguments);

private:
    struct Variable {
        const char* name;
        QByteArray value;
        bool set;
    };

    QString StartServer(int monitors);
    QString StartWindowManager();
    // Sets an environment variable until the object ends.
    void Set(const char* name, const QByteArray& value);

    pid_t m_server = 0;
    QList<pid_t> m_programs;
    QByteArray m_display;
    QString m_error;
    QList<Variable> m_before;
};
