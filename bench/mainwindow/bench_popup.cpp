// The desktop's Translate selection, as a user waits for it: from the command (what the global
// shortcut or the tray starts) to the popup at the pointer painted with the translation of the
// primary selection, which another program (xclip) holds, on an X server of the benchmark's own;
// the service is the loopback stand-in. Beside it, interleaved press by press, the floor of any
// popup: a bare Qt frameless popup at the pointer that reads the same selection and paints it.
// Reported: the median of each in milliseconds, and their ratio.
#include "PaintWatch.h"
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
#include <QTemporaryDir>
#include <QTextEdit>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

const QString Selected = QStringLiteral("The quick brown fox jumps over the lazy dog.");

// The floor: read the selection, show it at the pointer, paint.
double FloorOnce() {
    QElapsedTimer clock;
    clock.start();
    QLabel popup(nullptr, Qt::Popup);
    popup.setText(QGuiApplication::clipboard()->text(QClipboard::Selection));
    popup.adjustSize();
    popup.move(QCursor::pos() + QPoint(12, 16));
    PaintWatch watch(&popup, [] { return true; });
    popup.show();
    if (!watch.Wait(10000))
        return -1;
    const double ms = clock.nsecsElapsed() / 1e6;
    popup.close();
    return ms;
}

double ZarnovelOnce(DesktopRouter& router, PopupWindow& popup) {
    auto* shown = popup.findChild<QTextEdit*>(QStringLiteral("edTranslation"));
    PaintWatch watch(shown->viewport(), [shown] { return shown->toPlainText() == QLatin1String("OK"); });
    QElapsedTimer clock;
    clock.start();
    router.Perform(DesktopCommand::TranslateSelection);
    if (!watch.Wait(10000))
        return -1;
    const double ms = clock.nsecsElapsed() / 1e6;
    popup.close();
    return ms;
}

void BM_PopupBesideFloor(benchmark::State& state) {
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Zarnovel.ini"));
    WriteFile(ini, StandInSettings());
    const auto form = ShowMainWindow(ini);
    form->hide();
    PopupWindow popup(form->Session());
    DesktopRouter router(*form, popup, nullptr);
    router.ApplyOptions();
    QCursor::setPos(QPoint(300, 300));
    std::vector<double> zarnovel;
    std::vector<double> floor;
    for (auto _ : state) {
        const double ours = ZarnovelOnce(router, popup);
        Settle();
        const double bare = FloorOnce();
        Settle();
        if (ours < 0 || bare < 0) {
            state.SkipWithError("a popup did not paint within 10 s");
            return;
        }
        zarnovel.push_back(ours);
        floor.push_back(bare);
        state.SetIterationTime(ours / 1000);
    }
    state.counters["popup_median_ms"] = Median(zarnovel);
    state.counters["floor_median_ms"] = Median(floor);
    state.counters["ratio"] = Median(zarnovel) / std::max(Median(floor), 1e-6);
}
BENCHMARK(BM_PopupBesideFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
