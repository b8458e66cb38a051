#include "core/ModuleLoader.h"
#include "speech/Speaker.h"
#include "speech/SpeechEngine.h"
#include "support/SoundServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// Listen as the user feels it: from the press (the speaker's Speak, which the button calls) to the
// first audio sample handed to the sound output, for a paragraph of 200 characters in English and
// in Arabic, the first use (the module loaded, the engine started) included; beside it the
// espeak-ng program writing the same paragraph to a WAV file, the whole process. The sound output
// is a PulseAudio server of the benchmark's own, playing into a null sink.
namespace {
const QString English = QStringLiteral(
    "The weather is fine today, so we will walk to the river after lunch and sit under the old trees "
    "until the sun goes down. Then we will come home, make some tea and read the new books together. "
    "Goodbye.");
const QString Arabic = QStringLiteral(
    "الطقس جميل اليوم، لذلك سنمشي إلى النهر بعد الغداء ونجلس تحت الأشجار القديمة حتى تغيب الشمس. ثم "
    "نعود إلى البيت ونعد الشاي ونقرأ الكتب الجديدة معا في المساء الهادئ ونتحدث عن رحلتنا القادمة "
    "إلى البحر هنا.");

std::unique_ptr<ModuleLoader> g_loader;
SpeechEngine* g_engine = nullptr;
std::unique_ptr<Speaker> g_speaker;

// Seconds from the press to the first sample with the output; the module is loaded on the first.
double Listen(const QString& text) {
    QElapsedTimer pressed;
    pressed.start();
    if (!g_speaker) {
        g_loader = std::make_unique<ModuleLoader>(
            ModuleDescription{QStringLiteral("speech"), QStringLiteral("zarnovel"), {}},
            ModuleLoader::Folders(QCoreApplication::applicationDirPath()));
        g_engine = g_loader->Load<SpeechEngine>();
        if (!g_engine || !g_engine->Problem().isEmpty())
            return -1;
        g_speaker = std::make_unique<Speaker>(*g_engine);
    }
    bool started = false;
    bool ended = false;
    const auto connection =
        QObject::connect(g_speaker.get(), &Speaker::audioStarted, [&] { started = true; });
    const auto ending = QObject::connect(g_speaker.get(), &Speaker::finished, [&] { ended = true; });
    g_speaker->Speak(text, {}, QStringLiteral("en-us"));
    qint64 first = -1;
    while (!started && !ended && pressed.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1);
    first = pressed.nsecsElapsed();
    g_speaker->Stop();
    QObject::disconnect(connection);
    QObject::disconnect(ending);
    return started ? double(first) / 1e9 : -1;
}

void BM_Listen(benchmark::State& state, const QString& text) {
    for (auto _ : state) {
        const double seconds = Listen(text);
        if (seconds < 0) {
            state.SkipWithError("no sound output or no engine");
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["chars"] = double(text.size());
}

void BM_EspeakProgram(benchmark::State& state, const QString& text, const QString& voice) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("out.wav"));
    for (auto _ : state) {
        QProcess program;
        program.start(QStringLiteral("espeak-ng"),
                      {QStringLiteral("-v"), voice, QStringLiteral("-w"), file, text});
        if (!program.waitForFinished(30000) || program.exitCode() != 0) {
            state.SkipWithError("espeak-ng failed (Debian package espeak-ng)");
            return;
        }
    }
    state.counters["chars"] = double(text.size());
}
} // namespace

// The first use of each language in its own run of one: the first of all loads the module.
BENCHMARK_CAPTURE(BM_Listen, first_use_English, English)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Listen, English, English)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Listen, Arabic, Arabic)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EspeakProgram, English_to_wav, English, QStringLiteral("en-us"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EspeakProgram, Arabic_to_wav, Arabic, QStringLiteral("ar"))
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SoundServer server;
    if (!server.startError().isEmpty()) {
        fprintf(stderr, "%s\n", qPrintable(server.startError()));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_speaker.reset();
    return 0;
}
