#include "mainwindow/RichTextPane.h"
#include "mainwindow/frm_Main.h"
#include "platform/Application.h"
#include "settings/Params.h"
#include "support/StandInService.h"
#include "translation/HttpClient.h"
#include "translation/ServiceRequest.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {
char* g_self = nullptr;

// `megabytes` MB of result text, in lines of about 100 characters or as one paragraph, with
// `sequences` escaped sequences spread evenly over it, all six kinds in turn.
QString ResultText(int megabytes, int sequences, bool lines) {
    static const char* const kinds[] = {"\\u0026lt;",  "\\u0026gt;", "\\u0026quot;",
                                        "\\u0026amp;", "\\u003d",    "\\u0026#39;"};
    const qsizetype size = qsizetype(megabytes) * 1024 * 1024;
    const qsizetype every = size / sequences;
    QString text;
    text.reserve(size + 64);
    int placed = 0;
    while (text.size() < size) {
        if (placed < sequences && text.size() >= placed * every)
            text += QLatin1String(kinds[placed++ % 6]);
        text += (lines && text.size() % 100 < 6) ? QLatin1Char('\n') : QLatin1Char('a' + text.size() % 26);
    }
    return text;
}

void BM_UnescapeResult(benchmark::State& state) {
    const QString text = ResultText(int(state.range(0)), int(state.range(1)), state.range(2) != 0);
    TfrmMain form;
    auto* result = form.findChild<RichTextPane*>(QStringLiteral("e2"));
    for (auto _ : state) {
        state.PauseTiming();
        result->SetBodyText(text);
        state.ResumeTiming();
        result->BeginUpdate();
        form.UnescapeResult();
        result->EndUpdate();
    }
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
    state.SetItemsProcessed(state.iterations() * state.range(1));
}
BENCHMARK(BM_UnescapeResult)
    ->ArgNames({"MB", "sequences", "lines"})
    ->Args({1, 10000, 1})
    ->Args({2, 20000, 1})
    ->Args({1, 10000, 0})
    ->Args({2, 20000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

const QString SourceText = QStringLiteral("The quick brown fox jumps over the lazy dog. ").repeated(20);

// The whole command on loopback: the window reaches the stand-in through its proxy setting.
void BM_DoTranslate(benchmark::State& state) {
    StandInService service;
    QTemporaryDir dir;
    TfrmMain form;
    IniFileName = dir.filePath(QStringLiteral("Zarnovel.ini"));
    Params = {};
    Params.Address = QStringLiteral("127.0.0.1");
    Params.Port = QString::number(service.port());
    form.ApplyProxy();
    form.findChild<RichTextPane*>(QStringLiteral("E1"))->SetBodyText(SourceText);
    for (auto _ : state) {
        form.DoTranslate();
        while (form.IsTranslating())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    state.SetBytesProcessed(state.iterations() * SourceText.size());
}
BENCHMARK(BM_DoTranslate)->Unit(benchmark::kMicrosecond);

// Times each paint of a widget.
class PaintClock : public QObject {
public:
    explicit PaintClock(QWidget* widget) { widget->installEventFilter(this); }
    qint64 longestGapMs = 0;
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            if (m_clock.isValid())
                longestGapMs = std::max(longestGapMs, m_clock.restart());
            else
                m_clock.start();
            ++paints;
        }
        return false;
    }

private:
    QElapsedTimer m_clock;
};

// The longest gap between two processed paint events of the window while an answer drips in
// over 5 s (100 body bytes, one every 50 ms); the window is asked to repaint every 10 ms.
void BM_PaintGapDuringDrip(benchmark::State& state) {
    StandInService service;
    QTemporaryDir dir;
    TfrmMain form;
    IniFileName = dir.filePath(QStringLiteral("Zarnovel.ini"));
    form.show();
    Params = {};
    Params.Address = QStringLiteral("127.0.0.1");
    Params.Port = QString::number(service.port());
    form.ApplyProxy();
    form.findChild<RichTextPane*>(QStringLiteral("E1"))->SetBodyText(SourceText);
    QCoreApplication::processEvents();
    qint64 gapMs = 0;
    int paints = 0;
    for (auto _ : state) {
        QString trans(100 - 30, QLatin1Char('x'));
        service.enqueueDrip(StandInService::translationAnswer(trans), 50);
        PaintClock clock(&form);
        QTimer repaint;
        QObject::connect(&repaint, &QTimer::timeout, &form, [&form] { form.update(); });
        repaint.start(10);
        form.DoTranslate();
        while (form.IsTranslating())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (form.findChild<RichTextPane*>(QStringLiteral("e2"))->GetBodyText() != trans)
            return state.SkipWithError("no translation");
        gapMs = std::max(gapMs, clock.longestGapMs);
        paints += clock.paints;
    }
    state.counters["longest_paint_gap_ms"] = double(gapMs);
    state.counters["paints"] = double(paints);
}
BENCHMARK(BM_PaintGapDuringDrip)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BareRequestTranslation(benchmark::State& state) {
    StandInService service;
    HttpClient http;
    for (auto _ : state) {
        PrepareRequest(http);
        QString result, error;
        benchmark::DoNotOptimize(RequestTranslation(http, SourceText, "en", "ar", service.url()));
    }
    state.SetBytesProcessed(state.iterations() * SourceText.size());
}
BENCHMARK(BM_BareRequestTranslation)->Unit(benchmark::kMicrosecond);

// Start-up to a shown window, each in a process of its own. The child reports its own peak RSS
// (VmHWM): the spawner's figure would include the parent's memory that it shared until exec.
void RunChild(benchmark::State& state, const char* mode) {
    long peakKb = 0;
    for (auto _ : state) {
        int out[2];
        if (pipe(out) != 0)
            return state.SkipWithError("no pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        char* argv[] = {g_self, const_cast<char*>(mode), nullptr};
        pid_t pid = 0;
        const int started = posix_spawn(&pid, g_self, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        char report[64] = {};
        const ssize_t got = started == 0 ? read(out[0], report, sizeof report - 1) : -1;
        close(out[0]);
        int status = 0;
        if (started != 0 || waitpid(pid, &status, 0) < 0 || got <= 0)
            return state.SkipWithError("the child did not report");
        peakKb = std::max(peakKb, atol(report));
    }
    state.counters["peak_RSS_kB"] = double(peakKb);
    state.SetItemsProcessed(state.iterations());
}
void BM_StartMainWindow(benchmark::State& state) {
    RunChild(state, "--child-main-window");
}
void BM_StartEmptyWindow(benchmark::State& state) {
    RunChild(state, "--child-empty-window");
}
BENCHMARK(BM_StartMainWindow)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartEmptyWindow)->Unit(benchmark::kMillisecond)->Iterations(10);

int ChildMain(int argc, char** argv, const QString& mode) {
    Application app(argc, argv);
    std::unique_ptr<QWidget> window;
    if (mode == QLatin1String("--child-main-window")) {
        window = std::make_unique<TfrmMain>();
    } else {
        window = std::make_unique<QWidget>();
        window->resize(528, 545);
    }
    // Shown means drawn once: both windows paint before the process ends.
    window->show();
    QCoreApplication::processEvents();
    window->grab();
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            printf("%ld\n", atol(line.mid(6).trimmed().constData()));
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    g_self = argv[0];
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 2 && QByteArray(argv[1]).startsWith("--child-"))
        return ChildMain(argc, argv, QString::fromLatin1(argv[1]));
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
