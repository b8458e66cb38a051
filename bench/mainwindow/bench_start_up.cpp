// Start-up as a user sees it: from starting `zarnovel` (which hands over to zarnovel-window) to
// the first frame of the main window on an X server, beside a bare Qt window of the same size
// started the same way; and the resident memory and the shared libraries mapped of each once that
// frame is there. The benchmark
// starts its own Xvfb and session bus, as a desktop has, and watches the screen from outside the
// program: a window counts as shown when the pixel at its centre is no longer the screen's
// background. The programs are started in turn, many times. `--program-folder DIR`
// (first) times the programs of another build instead, for a comparison.
#include "mainwindow/MainWindowFixture.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSet>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {
using Clock = std::chrono::steady_clock;

char* g_self = nullptr;
std::string g_display;
std::string g_busAddress;
// The built program's folder, or another build's given with --program-folder to compare.
QString g_programFolder = QFileInfo(QStringLiteral(ZN_PROGRAM)).absolutePath();

// Each start's time; the comparison takes the medians, which a busy machine disturbs least.
struct StartFigures {
    std::vector<double> seconds;
    long residentKb = 0;
    long libraries = 0;

    double Median() const {
        std::vector<double> sorted = seconds;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};
StartFigures g_program;
StartFigures g_window;
StartFigures g_empty;
StartFigures g_label;
StartFigures g_secondStart;
StartFigures g_dbusSend;

// A server of the benchmark's own, which tells on a pipe where to reach it: Xvfb its display
// number (-displayfd), dbus-daemon its address (--print-address). `argv` holds "{fd}" where the
// pipe's descriptor goes; Said() is the first line told, empty when the server did not start.
class Server {
public:
    explicit Server(std::vector<std::string> argv) {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        std::vector<char*> pointers;
        for (std::string& part : argv) {
            if (const std::size_t at = part.find("{fd}"); at != std::string::npos)
                part.replace(at, 4, std::to_string(ready[1]));
            pointers.push_back(part.data());
        }
        pointers.push_back(nullptr);
        if (posix_spawnp(&m_pid, pointers[0], nullptr, nullptr, pointers.data(), environ) != 0)
            m_pid = 0;
        close(ready[1]);
        char said[512] = {};
        if (m_pid > 0 && read(ready[0], said, sizeof said - 1) > 0)
            m_said = std::string(said, strcspn(said, "\n"));
        close(ready[0]);
    }
    ~Server() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    const std::string& Said() const { return m_said; }

private:
    pid_t m_pid = 0;
    std::string m_said;
};

// Watches the X server for the first painted frame of the window of one process.
class FrameWatch {
public:
    // A busy server may turn a connection away for a moment.
    FrameWatch() {
        for (int attempt = 0; attempt < 5; ++attempt) {
            m_connection = xcb_connect(g_display.c_str(), nullptr);
            if (!xcb_connection_has_error(m_connection))
                break;
            xcb_disconnect(m_connection);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        if (xcb_connection_has_error(m_connection))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const char name[] = "_NET_WM_PID";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, sizeof name - 1, name), nullptr);
        if (atom) {
            m_pidAtom = atom->atom;
            free(atom);
        }
        if (const std::optional<uint32_t> pixel = Pixel(m_root, 640, 512)) {
            m_background = *pixel;
            m_screenRead = true;
        }
    }
    ~FrameWatch() { xcb_disconnect(m_connection); }
    bool IsValid() const { return !Failure(); }
    const char* Failure() const {
        if (xcb_connection_has_error(m_connection))
            return "cannot connect to the X server";
        if (m_pidAtom == XCB_NONE)
            return "the X server has no _NET_WM_PID";
        return m_screenRead ? nullptr : "cannot read the screen";
    }

    // True once the process `pid` shows a window whose centre is painted.
    bool Painted(pid_t pid) {
        if (m_window == XCB_NONE)
            m_window = WindowOf(pid);
        if (m_window == XCB_NONE)
            return false;
        const std::optional<uint32_t> centre = Pixel(m_window, m_width / 2, m_height / 2);
        return centre && *centre != m_background;
    }
    void Forget() { m_window = XCB_NONE; }

private:
    xcb_window_t WindowOf(pid_t pid) {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr);
        if (!tree)
            return XCB_NONE;
        xcb_window_t found = XCB_NONE;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && found == XCB_NONE; ++i)
            if (PidOf(children[i]) == pid && Viewable(children[i]))
                found = children[i];
        free(tree);
        return found;
    }

    std::optional<uint32_t> PidOf(xcb_window_t window) {
        xcb_get_property_reply_t* property = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1),
            nullptr);
        std::optional<uint32_t> pid;
        if (property && xcb_get_property_value_length(property) == 4)
            pid = *static_cast<uint32_t*>(xcb_get_property_value(property));
        free(property);
        return pid;
    }

    bool Viewable(xcb_window_t window) {
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, window), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attributes);
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr);
        if (geometry) {
            m_width = geometry->width;
            m_height = geometry->height;
        }
        free(geometry);
        return viewable && m_width > 100 && m_height > 100;
    }

    std::optional<uint32_t> Pixel(xcb_window_t window, int x, int y) {
        xcb_get_image_reply_t* image = xcb_get_image_reply(
            m_connection,
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, int16_t(x), int16_t(y), 1, 1, ~0u),
            nullptr);
        std::optional<uint32_t> pixel;
        if (image && xcb_get_image_data_length(image) >= 4)
            pixel = *reinterpret_cast<const uint32_t*>(xcb_get_image_data(image)) & 0xffffff;
        free(image);
        return pixel;
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = XCB_NONE;
    xcb_atom_t m_pidAtom = XCB_NONE;
    uint32_t m_background = 0;
    bool m_screenRead = false;
    xcb_window_t m_window = XCB_NONE;
    int m_width = 0;
    int m_height = 0;
};

long ResidentKb(pid_t pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return atol(line.mid(6).trimmed().constData());
    return 0;
}

// The shared libraries the process has mapped, each counted once.
long MappedLibraries(pid_t pid) {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return 0;
    QSet<QByteArray> files;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype path = line.indexOf('/');
        if (path >= 0 && line.indexOf(".so", path) >= 0)
            files.insert(line.mid(path));
    }
    return long(files.size());
}

// One program to start: its command and what its starts measured.
struct Contender {
    const char* name;
    std::vector<std::string> command;
    StartFigures* figures;
};

// A home folder of its own for the starts, so that no user's settings count.
class StartEnvironment {
public:
    StartEnvironment() {
        const std::string home = m_home.path().toStdString();
        m_variables = {"DISPLAY=" + g_display,
                       "DBUS_SESSION_BUS_ADDRESS=" + g_busAddress,
                       "QT_QPA_PLATFORM=xcb",
                       "HOME=" + home,
                       "XDG_CONFIG_HOME=" + home + "/config",
                       "XDG_DATA_HOME=" + home + "/data",
                       "XDG_RUNTIME_DIR=" + home,
                       "LANG=C.UTF-8",
                       "PATH=/usr/bin:/bin"};
        for (std::string& variable : m_variables)
            m_pointers.push_back(variable.data());
        m_pointers.push_back(nullptr);
    }
    char** Pointers() { return m_pointers.data(); }

private:
    QTemporaryDir m_home;
    std::vector<std::string> m_variables;
    std::vector<char*> m_pointers;
};

// Starts the command and times it to its first painted frame; the resident memory and the mapped
// libraries are read then. Nothing when it could not be started or showed no frame within 20 s.
std::optional<double> StartOnce(FrameWatch& watch, std::vector<std::string> command, char** environment,
                                long& residentKb, long& libraries) {
    std::vector<char*> argv;
    for (std::string& part : command)
        argv.push_back(part.data());
    argv.push_back(nullptr);
    watch.Forget();
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environment) != 0)
        return std::nullopt;
    while (!watch.Painted(pid) && Clock::now() - start < std::chrono::seconds(20))
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    residentKb = ResidentKb(pid);
    libraries = MappedLibraries(pid);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    if (seconds >= 20)
        return std::nullopt;
    return seconds;
}

// The program as a portable copy in a folder of its own, so that no settings file of the build
// folder is read; the copy's own settings point at the stand-ins on loopback. Its modules go with
// it, as an install has them.
bool CopyProgram(const QTemporaryDir& folder) {
    for (const char* file : {"zarnovel", "zarnovel-cli", "zarnovel-window", "English.ini"}) {
        const QString built = QDir(g_programFolder).filePath(QString::fromLatin1(file));
        if (!QFile::copy(built, folder.filePath(QString::fromLatin1(file))))
            return false;
    }
    const QString modules = QStringLiteral("lib/zarnovel");
    const QDir built(QDir(g_programFolder).filePath(modules));
    if (!QDir(folder.path()).mkpath(modules))
        return false;
    for (const QString& module : built.entryList({QStringLiteral("*.so")}, QDir::Files))
        if (!QFile::copy(built.filePath(module), folder.filePath(modules + QLatin1Char('/') + module)))
            return false;
    return WriteFile(folder.filePath(QStringLiteral("Zarnovel.ini")), StandInSettings());
}

// Each iteration starts the four in turn: `zarnovel` as a user starts it, the window program
// itself (what the hand-over costs), a bare Qt window of the same size and one with a label, so
// that a machine that is busier for a while slows all four alike. The iteration's time is
// zarnovel's; each one's median is a counter.
void BM_StartSideBySide(benchmark::State& state) {
    if (g_display.empty() || g_busAddress.empty())
        return state.SkipWithError("no Xvfb or no dbus-daemon: run scripts/deps.sh");
    FrameWatch watch;
    if (!watch.IsValid())
        return state.SkipWithError(watch.Failure());
    QTemporaryDir folder;
    if (!CopyProgram(folder))
        return state.SkipWithError("the built program is missing");
    StartEnvironment environment;
    const std::vector<Contender> contenders = {
        {"zarnovel", {folder.filePath(QStringLiteral("zarnovel")).toStdString()}, &g_program},
        {"window_program", {folder.filePath(QStringLiteral("zarnovel-window")).toStdString()}, &g_window},
        {"empty_Qt_window", {g_self, "--empty-window"}, &g_empty},
        {"Qt_window_with_label", {g_self, "--label-window"}, &g_label}};
    for (auto _ : state) {
        for (const Contender& contender : contenders) {
            long resident = 0;
            long libraries = 0;
            const std::optional<double> seconds =
                StartOnce(watch, contender.command, environment.Pointers(), resident, libraries);
            if (!seconds)
                return state.SkipWithError("a program did not start or showed no frame within 20 s");
            contender.figures->seconds.push_back(*seconds);
            contender.figures->residentKb = std::max(contender.figures->residentKb, resident);
            contender.figures->libraries = std::max(contender.figures->libraries, libraries);
        }
        state.SetIterationTime(g_program.seconds.back());
    }
    for (const Contender& contender : contenders) {
        state.counters[std::string(contender.name) + "_ms"] = contender.figures->Median() * 1000;
        state.counters[std::string(contender.name) + "_kB"] = double(contender.figures->residentKb);
        state.counters[std::string(contender.name) + "_libs"] = double(contender.figures->libraries);
    }
}

BENCHMARK(BM_StartSideBySide)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(25);

// Runs the command to its end, its output thrown away; its time, or nothing when it failed.
std::optional<double> RunOnce(std::vector<std::string> command, char** environment) {
    std::vector<char*> argv;
    for (std::string& part : command)
        argv.push_back(part.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environment);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (started != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A second start, as a desktop shortcut makes it while the window runs: `zarnovel` until the
// running window has shown itself again (it answers the Show call once it is raised) and the start
// has ended, beside dbus-send making the same call and waiting for the same answer, in turn.
void BM_SecondStart(benchmark::State& state) {
    if (g_display.empty() || g_busAddress.empty())
        return state.SkipWithError("no Xvfb or no dbus-daemon: run scripts/deps.sh");
    FrameWatch watch;
    if (!watch.IsValid())
        return state.SkipWithError(watch.Failure());
    QTemporaryDir folder;
    if (!CopyProgram(folder))
        return state.SkipWithError("the built program is missing");
    StartEnvironment environment;
    const std::string program = folder.filePath(QStringLiteral("zarnovel")).toStdString();
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), nullptr};
    watch.Forget();
    pid_t window = 0;
    if (posix_spawn(&window, argv[0], nullptr, nullptr, argv.data(), environment.Pointers()) != 0)
        return state.SkipWithError("the window did not start");
    const Clock::time_point start = Clock::now();
    while (!watch.Painted(window) && Clock::now() - start < std::chrono::seconds(20))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::vector<std::pair<std::vector<std::string>, StartFigures*>> contenders = {
        {{program}, &g_secondStart},
        {{"dbus-send", "--session", "--print-reply", "--dest=example.zarnovel.Zarnovel",
          "/example/zarnovel/Zarnovel", "example.zarnovel.Zarnovel.Show"},
         &g_dbusSend}};
    for (auto _ : state) {
        for (const auto& [command, figures] : contenders) {
            const std::optional<double> seconds = RunOnce(command, environment.Pointers());
            if (!seconds) {
                kill(window, SIGTERM);
                waitpid(window, nullptr, 0);
                return state.SkipWithError("the second start or dbus-send failed");
            }
            figures->seconds.push_back(*seconds);
        }
        state.SetIterationTime(g_secondStart.seconds.back());
    }
    kill(window, SIGTERM);
    waitpid(window, nullptr, 0);
    state.counters["zarnovel_ms"] = g_secondStart.Median() * 1000;
    state.counters["dbus_send_ms"] = g_dbusSend.Median() * 1000;
}

BENCHMARK(BM_SecondStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

int BareWindow(int argc, char** argv, bool label) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(528, 545);
    if (label)
        (new QLabel(QStringLiteral("Translate from :"), &window))->move(9, 27);
    window.show();
    return app.exec();
}
} // namespace

int main(int argc, char** argv) {
    g_self = argv[0];
    if (argc == 2 && QByteArray(argv[1]).endsWith("-window"))
        return BareWindow(argc, argv, QByteArray(argv[1]) == "--label-window");
    if (argc >= 3 && QByteArray(argv[1]) == "--program-folder") {
        g_programFolder = QString::fromLocal8Bit(argv[2]);
        argv[2] = argv[0];
        argv += 2;
        argc -= 2;
    }
    // The X server picks a free display. A session bus, as every desktop has: without one, each
    // start that asks for the bus would spend its time on libdbus trying to launch one.
    const Server server({"Xvfb", "-displayfd", "{fd}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    const Server bus({"dbus-daemon", "--session", "--nofork", "--print-address={fd}"});
    g_display = server.Said().empty() ? std::string() : ":" + server.Said();
    g_busAddress = bus.Said();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [name, bare] :
         {std::pair{"empty Qt window", &g_empty}, {"Qt window with one label", &g_label}})
        if (!g_program.seconds.empty() && !bare->seconds.empty())
            std::printf("zarnovel / %s: start %.2fx, resident memory %.2fx, libraries %ld / %ld (goals "
                        "against the label window: start <= 1.2x, memory <= 1.15x)\n",
                        name, g_program.Median() / bare->Median(),
                        double(g_program.residentKb) / double(bare->residentKb), g_program.libraries,
                        bare->libraries);
    if (!g_secondStart.seconds.empty() && !g_dbusSend.seconds.empty())
        std::printf("second start / dbus-send: %.2fx (%.2f ms / %.2f ms, goal <= 2x)\n",
                    g_secondStart.Median() / g_dbusSend.Median(), g_secondStart.Median() * 1000,
                    g_dbusSend.Median() * 1000);
    return 0;
}
