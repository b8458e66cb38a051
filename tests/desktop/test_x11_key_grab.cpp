#include "desktop/GlobalShortcuts.h"
#include "desktop/X11KeyGrab.h"
#include "support/XvfbDisplay.h"

#include <QApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

// The key grab on a real X server with a window manager, pressed by xdotool as a user's key
// would be, while the window is hidden; a key that another X client (another process) grabbed
// first.

namespace {

constexpr char HoldKeyOption[] = "--hold-key";

// Run as a second process: grabs Ctrl+Alt+<letter> on the root window, says "held" (or
// "refused"), and keeps it until its input closes.
int HoldKey(char letter) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 2;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, xcb_keysym_t(letter));
    xcb_generic_error_t* error = xcb_request_check(
        connection, xcb_grab_key_checked(connection, 1, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, codes[0],
                                         XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    std::cout << (error ? "refused" : "held") << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    xcb_disconnect(connection);
    return error ? 1 : 0;
}

ShortcutKeys Keys(const QString& selection, const QString& showWindow = {}) {
    ShortcutKeys keys;
    keys.SetKey(int(DesktopCommand::TranslateSelection), selection);
    keys.SetKey(int(DesktopCommand::ShowWindow), showWindow);
    return keys;
}

} // namespace

class TestX11KeyGrab : public QObject {
    Q_OBJECT
public:
    explicit TestX11KeyGrab(const XvfbDisplay& server) : m_server(server) {}

private slots:
    void initTestCase();
    void pressedWhileHidden_data();
    void pressedWhileHidden();
    void keyHeldByAnotherProgram();
    void newKeysLetTheOldOnesGo();

private:
    // Another process that holds Ctrl+Alt+<letter>; it lets go when `holder` is closed.
    bool StartHolder(QProcess& holder, char letter, QByteArray* said);
    std::unique_ptr<GlobalShortcuts> Shortcuts();
    void Press(const QString& keys);

    const XvfbDisplay& m_server;
    QWidget m_window;
};

void TestX11KeyGrab::initTestCase() {
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // The window was shown and is hidden again, as Zarnovel's is while it waits in the background.
    m_window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_window));
    m_window.hide();
}

std::unique_ptr<GlobalShortcuts> TestX11KeyGrab::Shortcuts() {
    std::unique_ptr<X11KeyGrab> grab = X11KeyGrab::Open(m_server.display());
    return grab ? std::make_unique<GlobalShortcuts>(std::move(grab)) : nullptr;
}

void TestX11KeyGrab::Press(const QString& keys) {
    QVERIFY(XvfbDisplay::Xdotool({QStringLiteral("key"), keys}));
}

bool TestX11KeyGrab::StartHolder(QProcess& holder, char letter, QByteArray* said) {
    holder.start(QCoreApplication::applicationFilePath(),
                 {QString::fromLatin1(HoldKeyOption), QString(QLatin1Char(letter))});
    if (!holder.waitForStarted() || !holder.waitForReadyRead(10000))
        return false;
    *said = holder.readLine().trimmed();
    return true;
}

// X counts NumLock and CapsLock as modifiers: a grab of Ctrl+Alt+E alone misses the key
// while either is on.
void TestX11KeyGrab::pressedWhileHidden_data() {
    QTest::addColumn<QStringList>("locks");
    QTest::newRow("no lock") << QStringList();
    QTest::newRow("NumLock on") << QStringList{QStringLiteral("Num_Lock")};
    QTest::newRow("CapsLock on") << QStringList{QStringLiteral("Caps_Lock")};
    QTest::newRow("both on") << QStringList{QStringLiteral("Num_Lock"), QStringLiteral("Caps_Lock")};
}

void TestX11KeyGrab::pressedWhileHidden() {
    QFETCH(QStringList, locks);
    std::unique_ptr<GlobalShortcuts> shortcuts = Shortcuts();
    QVERIFY(shortcuts);
    QSignalSpy activated(shortcuts.get(), &GlobalShortcuts::activated);
    shortcuts->Apply(ShortcutKeys());
    QCOMPARE(shortcuts->Status(DesktopCommand::TranslateSelection).state, ShortcutState::Bound);
    for (const QString& lock : locks)
        Press(lock);
    Press(QStringLiteral("ctrl+alt+e"));
    for (const QString& lock : locks)
        Press(lock);
    QVERIFY(!m_window.isVisible());
    QTRY_COMPARE(activated.count(), 1);
    QCOMPARE(activated[0][0].value<DesktopCommand>(), DesktopCommand::TranslateSelection);
    // The same letter without the modifiers is the user's typing, not the shortcut.
    Press(QStringLiteral("e"));
    QTest::qWait(200);
    QCOMPARE(activated.count(), 1);
}

void TestX11KeyGrab::keyHeldByAnotherProgram() {
    QProcess holder;
    QByteArray said;
    QVERIFY(StartHolder(holder, 't', &said));
    QCOMPARE(said, QByteArray("held"));
    std::unique_ptr<GlobalShortcuts> shortcuts = Shortcuts();
    QVERIFY(shortcuts);
    QSignalSpy activated(shortcuts.get(), &GlobalShortcuts::activated);
    shortcuts->Apply(Keys(QStringLiteral("Ctrl+Alt+E"), QStringLiteral("Ctrl+Alt+T")));
    QCOMPARE(shortcuts->Status(DesktopCommand::ShowWindow).state, ShortcutState::HeldByOther);
    const QStringList problems = shortcuts->Problems();
    QCOMPARE(problems.size(), 1);
    QVERIFY2(problems[0].contains(QStringLiteral("Ctrl+Alt+T")), qPrintable(problems[0]));
    // The other key works all the same.
    QCOMPARE(shortcuts->Status(DesktopCommand::TranslateSelection).state, ShortcutState::Bound);
    Press(QStringLiteral("ctrl+alt+e"));
    QTRY_COMPARE(activated.count(), 1);

    // Once the other program lets go, binding again takes the key.
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished());
    shortcuts->Apply(Keys(QStringLiteral("Ctrl+Alt+E"), QStringLiteral("Ctrl+Alt+T")));
    QCOMPARE(shortcuts->Status(DesktopCommand::ShowWindow).state, ShortcutState::Bound);
    QVERIFY(shortcuts->Problems().isEmpty());
    Press(QStringLiteral("ctrl+alt+t"));
    QTRY_COMPARE(activated.count(), 2);
    QCOMPARE(activated[1][0].value<DesktopCommand>(), DesktopCommand::ShowWindow);
}

// Keys changed on the Shortcuts page: the old key is free for other programs again, in every
// lock variant, and starts nothing of ours.
void TestX11KeyGrab::newKeysLetTheOldOnesGo() {
    std::unique_ptr<GlobalShortcuts> shortcuts = Shortcuts();
    QVERIFY(shortcuts);
    QSignalSpy activated(shortcuts.get(), &GlobalShortcuts::activated);
    shortcuts->Apply(Keys(QStringLiteral("Ctrl+Alt+E")));
    shortcuts->Apply(Keys(QStringLiteral("Ctrl+Alt+R")));
    QProcess holder;
    QByteArray said;
    QVERIFY(StartHolder(holder, 'e', &said));
    QCOMPARE(said, QByteArray("held"));
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished());
    Press(QStringLiteral("ctrl+alt+r"));
    QTRY_COMPARE(activated.count(), 1);
    Press(QStringLiteral("ctrl+alt+e"));
    QTest::qWait(200);
    QCOMPARE(activated.count(), 1);
}

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], HoldKeyOption) == 0)
        return HoldKey(argv[2][0]);
    XvfbDisplay server({.windowManager = true});
    if (!server.isRunning()) {
        std::fprintf(stderr, "%s\n", qPrintable(server.startError()));
        return 1;
    }
    QApplication app(argc, argv);
    TestX11KeyGrab test(server);
    return QTest::qExec(&test, argc, argv);
}

#include "test_x11_key_grab.moc"
