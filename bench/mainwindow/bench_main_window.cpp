#include "mainwindow/MainWindowFixture.h"
#include "mainwindow/RichTextPane.h"
#include "mainwindow/frm_Main.h"
#include "platform/Application.h"
#include "support/StandInService.h"
#include "support/TestFiles.h"
#include "support/UserFolders.h"
#include "translation/HttpClient.h"
#include "translation/ServiceRequest.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {
// `megabytes` MB of result text, in lines of about 100 characters or as one paragraph, with
// `sequences` escaped sequences spread evenly over it, all six kinds in turn.
QString ResultText(int megabytes, int sequences, bool lines) {
    static const char* const kinds[] = {"\\u0026lt;",  "\\u0026gt;", "\\u0026quot;",
                                        "\\u0026amp;", "\\u003d",    "\\u0026#39;"};
    const qsizetype size = qsizetype(megabytes) * 1024 * 1024;
    // The spacing between sequences, so `sequences` must not be 0. For 1 MB and 10000 sequences it
    // is 1048576 / 10000 = 104, and the last one is due at 9999 * 104 = 1039896, before the text
    // is full.
    const qsizetype every = size / sequences;
    QString text;
    // The last round can overshoot `size` by at most 11 characters: the longest sequence has 11
    // and one plain character follows it. The extra 64 therefore avoid a late reallocation.
    text.reserve(size + 64);
    int placed = 0;
    while (text.size() < size) {
        if (placed < sequences && text.size() >= placed * every)
            text += QLatin1String(kinds[placed++ % 6]);
        // The length so far picks the character: after the first sequence of 9 characters comes
        // 'a' + 9, a 'j'. With `lines`, lengths ending in 00 to 05 give newlines, so a break can
        // be several in a row.
        text += (lines && text.size() % 100 < 6) ? QLatin1Char('\n') : QLatin1Char('a' + text.size() % 26);
    }
    return text;
}

// A settings file in `dir` that sends the window's translations through `service` as its proxy
// and its lookups to the fixture's refusing dictionary port; without a service, to the fixture's
// stand-ins.
QString Settings(const QTemporaryDir& dir, const StandInService* service = nullptr) {
    const QString ini = dir.filePath(QStringLiteral("Zarnovel.ini"));
    QByteArray settings = StandInSettings();
    if (service)
        settings = "[Service]\nWebAddress=http://translate.google.com\n[Connection]\nNoProxy=0\n"
                   "Address=127.0.0.1\nPort=" +
                   QByteArray::number(service->port()) +
                   "\n[Dictionary]\nServers=" + StandInDictionaryServer().toUtf8() + "\n";
    if (!WriteFile(ini, settings))
        qFatal("no settings file could be written in %s", qPrintable(dir.path()));
    return ini;
}

void BM_UnescapeResult(benchmark::State& state) {
    const QString text = ResultText(int(state.range(0)), int(state.range(1)), state.range(2) != 0);
    QTemporaryDir dir;
    TfrmMain form(Settings(dir));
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
    TfrmMain form(Settings(dir, &service));
    form.LoadSettings();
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
            // The first paint only starts the clock, so n paints give n - 1 gaps: paints at 0, 12
            // and 40 ms give gaps of 12 and 28, and 28 is kept.
            if (m_clock.isValid())
                longestGapMs = std::max(longestGapMs, m_clock.restart());
            else
                m_clock.start();
            ++paints;
        }
        // False passes the event on, so the widget still paints itself.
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
    const std::unique_ptr<TfrmMain> shown = ShowMainWindowOverData(Settings(dir, &service));
    TfrmMain& form = *shown;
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

} // namespace

int main(int argc, char** argv) {
    // Has to be set before the application object is made, since that is when Qt chooses its
    // platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window keeps its panes and history in the user's folders: not in the real user's.
    UserFolders folders;
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
