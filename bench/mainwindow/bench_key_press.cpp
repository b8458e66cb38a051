// The desktop's Translate selection from a real key press: Ctrl+Alt+E sent through XTest on an X
// server of the benchmark's own, taken by Zarnovel's global shortcuts (their X11 key grab), up to
// the popup at the pointer painted with the loopback stand-in's translation of the primary
// selection, which another program (xclip) holds. Beside it, interleaved press by press, only one
// of them grabbing the key at a time, the floor of any popup: a bare xcb grab of the same key
// that, on the press, reads the same selection and paints it in a frameless popup at the pointer.
// The clock starts just before the key goes down (Ctrl and Alt are held already) and stops at the
// paint that shows the text. Reported: the median of each in milliseconds, and their ratio.
#include "PaintWatch.h"
#include "desktop/GlobalShortcuts.h"
#include "desktop/X11KeyGrab.h"
#include "mainwindow/DesktopRouter.h"
#include "mainwindow/MainWindowFixture.h"
#include "popup/PopupWindow.h"
#include "support/UserFolders.h"
#include "support/XvfbDisplay.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QElapsedTimer>
#include <QLabel>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTextEdit>

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

const QString Selected = QStringLiteral("The quick brown fox jumps over the lazy dog.");
constexpr xcb_keysym_t KeyE = 'e';
constexpr xcb_keysym_t ControlL = 0xffe3;
constexpr xcb_keysym_t AltL = 0xffe9;
constexpr int PaintTimeoutMs = 10000;

// The first key code of a keysym on the server's keyboard, 0 when it has none.
xcb_keycode_t KeyCode(xcb_connection_t* connection, xcb_keysym_t keySym) {
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keySym);
    const xcb_keycode_t code = codes ? *codes : 0;
    free(codes);
    xcb_key_symbols_free(symbols);
    return code;
}

// The user's fingers: key presses through XTest, on a connection of their own.
class Keyboard {
public:
    Keyboard()
        : m_connection(xcb_connect(nullptr, nullptr)), m_control(KeyCode(m_connection, ControlL)),
          m_alt(KeyCode(m_connection, AltL)), m_e(KeyCode(m_connection, KeyE)) {}
    ~Keyboard() { xcb_disconnect(m_connection); }
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    bool IsOpen() const {
        const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(m_connection, &xcb_test_id);
        return !xcb_connection_has_error(m_connection) && xtest && xtest->present && m_control && m_alt &&
               m_e;
    }

    // Presses Ctrl+Alt+E and keeps it down until `painted` is true or false (given up); the
    // milliseconds from E going down to then, or -1.
    double PressUntil(const std::function<bool()>& painted) {
        Send(XCB_KEY_PRESS, m_control);
        Send(XCB_KEY_PRESS, m_alt);
        QElapsedTimer clock;
        clock.start();
        Send(XCB_KEY_PRESS, m_e);
        const bool shown = painted();
        const double ms = clock.nsecsElapsed() / 1e6;
        Send(XCB_KEY_RELEASE, m_e);
        Send(XCB_KEY_RELEASE, m_alt);
        Send(XCB_KEY_RELEASE, m_control);
        return shown ? ms : -1;
    }

private:
    void Send(quint8 type, xcb_keycode_t key) {
        xcb_test_fake_input(m_connection, type, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(m_connection);
    }

    xcb_connection_t* m_connection;
    xcb_keycode_t m_control;
    xcb_keycode_t m_alt;
    xcb_keycode_t m_e;
};

// The floor of any popup: a plain grab of Ctrl+Alt+E on the root window, over a connection of its
// own; on the press, the selection read and shown in a frameless popup at the pointer.
class BareGrab : public QObject {
public:
    BareGrab()
        : m_connection(xcb_connect(nullptr, nullptr)),
          m_root(xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root),
          m_keyCode(KeyCode(m_connection, KeyE)),
          m_notifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read) {
        connect(&m_notifier, &QSocketNotifier::activated, this, &BareGrab::ReadEvents);
    }
    ~BareGrab() override { xcb_disconnect(m_connection); }

    bool Grab() {
        return Checked(xcb_grab_key_checked(m_connection, 1, m_root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1,
                                            m_keyCode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    bool Ungrab() {
        return Checked(
            xcb_ungrab_key_checked(m_connection, m_keyCode, m_root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1));
    }
    bool Painted() const { return m_watch && m_watch->Painted(); }
    void Close() {
        m_watch.reset();
        m_popup.reset();
    }

private:
    // The round trip may have queued events that the socket no longer signals.
    bool Checked(xcb_void_cookie_t cookie) {
        xcb_generic_error_t* error = xcb_request_check(m_connection, cookie);
        free(error);
        ReadEvents();
        return !error;
    }

    void ReadEvents() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            if ((event->response_type & 0x7f) == XCB_KEY_PRESS && !m_popup)
                ShowPopup();
            free(event);
        }
    }

    void ShowPopup() {
        m_popup = std::make_unique<QLabel>(nullptr, Qt::Popup);
        m_popup->setText(QGuiApplication::clipboard()->text(QClipboard::Selection));
        m_popup->adjustSize();
        m_popup->move(QCursor::pos() + QPoint(12, 16));
        m_watch = std::make_unique<PaintWatch>(m_popup.get(), [] { return true; });
        m_popup->show();
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
    xcb_keycode_t m_keyCode;
    QSocketNotifier m_notifier;
    std::unique_ptr<QLabel> m_popup;
    std::unique_ptr<PaintWatch> m_watch;
};

bool WaitUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(PaintTimeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// Zarnovel's turn: its key bound, pressed, the popup painted with the translation, the key let go.
double ZarnovelPress(GlobalShortcuts& shortcuts, PopupWindow& popup, Keyboard& keyboard) {
    shortcuts.Apply(ShortcutKeys());
    if (shortcuts.Status(DesktopCommand::TranslateSelection).state != ShortcutState::Bound)
        return -1;
    auto* shown = popup.findChild<QTextEdit*>(QStringLiteral("edTranslation"));
    PaintWatch watch(shown->viewport(), [shown] { return shown->toPlainText() == QLatin1String("OK"); });
    const double ms = keyboard.PressUntil([&watch] { return watch.Wait(PaintTimeoutMs); });
    Settle();
    popup.close();
    ShortcutKeys off;
    off.SetKey(0, QString());
    shortcuts.Apply(off);
    return ms;
}

double FloorPress(BareGrab& floor, Keyboard& keyboard) {
    if (!floor.Grab())
        return -1;
    const double ms =
        keyboard.PressUntil([&floor] { return WaitUntil([&floor] { return floor.Painted(); }); });
    Settle();
    floor.Close();
    return floor.Ungrab() ? ms : -1;
}

void BM_KeyPressBesideFloor(benchmark::State& state) {
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Zarnovel.ini"));
    WriteFile(ini, StandInSettings());
    const auto form = ShowMainWindow(ini);
    form->hide();
    PopupWindow popup(form->Session());
    DesktopRouter router(*form, popup, nullptr);
    router.ApplyOptions();
    GlobalShortcuts shortcuts(X11KeyGrab::Open());
    form->SetGlobalShortcuts(&shortcuts);
    QObject::connect(&shortcuts, &GlobalShortcuts::activated, &router,
                     [&router](DesktopCommand command) { router.Perform(command); });
    BareGrab floor;
    Keyboard keyboard;
    QCursor::setPos(QPoint(300, 300));
    Settle();
    std::vector<double> zarnovel;
    std::vector<double> bare;
    for (auto _ : state) {
        const double ours = ZarnovelPress(shortcuts, popup, keyboard);
        Settle();
        const double floorMs = FloorPress(floor, keyboard);
        Settle();
        if (ours < 0 || floorMs < 0) {
            state.SkipWithError("a key was not grabbed, or a popup did not paint within 10 s");
            return;
        }
        zarnovel.push_back(ours);
        bare.push_back(floorMs);
        state.SetIterationTime(ours / 1000);
    }
    state.counters["popup_median_ms"] = Median(zarnovel);
    state.counters["floor_median_ms"] = Median(bare);
    state.counters["ratio"] = Median(zarnovel) / std::max(Median(bare), 1e-6);
}
BENCHMARK(BM_KeyPressBesideFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace

int main(int argc, char** argv) {
    UserFolders folders;
    XvfbDisplay server;
    if (!server.isRunning()) {
        std::fprintf(stderr, "%s\n", qPrintable(server.startError()));
        return 1;
    }
    // Another program holds the selection, as when the user selected a text there.
    if (XvfbDisplay::Run({QStringLiteral("sh"), QStringLiteral("-c"),
                          QStringLiteral("printf '%s' \"$1\" | xclip -selection primary"),
                          QStringLiteral("sh"), Selected}) != 0) {
        std::fprintf(stderr, "xclip could not take the selection\n");
        return 1;
    }
    Application app(argc, argv);
    if (!Keyboard().IsOpen()) {
        std::fprintf(stderr, "no XTest connection to the benchmark's X server\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
