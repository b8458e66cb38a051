#include "history/HistoryStore.h"
#include "history/HistoryWriter.h"
#include "history/PaneSaver.h"
#include "history/PaneStore.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int Entries = 10000;

QTemporaryDir& Folder() {
    static QTemporaryDir folder;
    return folder;
}

HistoryEntry Sentence(int n) {
    const QString rare = n == 7777 ? QStringLiteral(" zanzibar") : QString();
    return {0,
            QStringLiteral("Sentence %1 of the history, about the weather and the news of the day%2")
                .arg(n)
                .arg(rare),
            QStringLiteral("الجملة %1 من السجل عن الطقس وأخبار اليوم").arg(n),
            n % 2,
            {},
            {}};
}

// A history of 10,000 entries, made once for all benchmarks.
QString FullHistory() {
    static const QString path = [] {
        const QString file = Folder().filePath(QStringLiteral("full.sqlite"));
        HistoryStore store(file);
        store.Open();
        for (int n = 0; n < Entries; ++n)
            store.Add(Sentence(n));
        return file;
    }();
    return path;
}

// Keeps the longest single call, which is what a user would feel.
class Longest {
public:
    void Start() { m_start = std::chrono::steady_clock::now(); }
    void Stop() { m_longest = std::max(m_longest, std::chrono::steady_clock::now() - m_start); }
    double Microseconds() const { return std::chrono::duration<double, std::micro>(m_longest).count(); }

private:
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::duration m_longest{};
};

// The search box over 10,000 entries: a word in one entry, a word in all of them (the newest
// 1,000 are returned), one typed letter, an Arabic word being typed, and the empty box.
void BM_Search_10000Entries(benchmark::State& state, const QString& text) {
    HistoryStore store(FullHistory());
    if (!store.Open() || store.Count() != Entries)
        state.SkipWithError("cannot make the history");
    qint64 found = 0;
    for (auto _ : state) {
        const std::optional<QList<HistoryEntry>> entries = store.Search(text);
        found = entries ? entries->size() : -1;
        benchmark::DoNotOptimize(found);
    }
    state.counters["entries"] = Entries;
    state.counters["found"] = double(found);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_Search_10000Entries, rare_word, QStringLiteral("zanzibar"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search_10000Entries, word_in_all, QStringLiteral("weather"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search_10000Entries, one_letter, QStringLiteral("w"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search_10000Entries, arabic_prefix, QStringLiteral("الطق"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Search_10000Entries, empty_box, QString())->Unit(benchmark::kMillisecond);

// Opening a history of 10,000 entries, its check for damage included (the window does it once).
void BM_Open_10000Entries(benchmark::State& state) {
    const QString file = FullHistory();
    for (auto _ : state) {
        HistoryStore store(file);
        if (!store.Open())
            state.SkipWithError("cannot open the history");
    }
    state.counters["entries"] = Entries;
}
BENCHMARK(BM_Open_10000Entries)->Unit(benchmark::kMillisecond);

// What the window's thread spends to store one translation: HistoryWriter::Add only queues it.
// The queue is written out after the timed loop.
void BM_WriterAdd_CallingThread(benchmark::State& state) {
    HistoryWriter writer(Folder().filePath(QStringLiteral("writer.sqlite")));
    Longest longest;
    int n = 0;
    for (auto _ : state) {
        longest.Start();
        writer.Add(Sentence(n++));
        longest.Stop();
    }
    state.counters["longest_us"] = longest.Microseconds();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriterAdd_CallingThread)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// One translation stored synchronously (what the writer's thread, or the command line, spends)
// into a history that holds 10,000 entries, so that every store also drops the oldest.
void BM_StoreAdd_At10000Entries(benchmark::State& state) {
    const QString file = Folder().filePath(QStringLiteral("add.sqlite"));
    QFile::remove(file);
    QFile::copy(FullHistory(), file);
    HistoryStore store(file);
    if (!store.Open())
        state.SkipWithError("cannot open the history");
    Longest longest;
    int n = Entries;
    for (auto _ : state) {
        longest.Start();
        store.Add(Sentence(n++));
        longest.Stop();
    }
    state.counters["longest_us"] = longest.Microseconds();
    state.counters["entries"] = double(store.Count().value_or(-1));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreAdd_At10000Entries)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// A keystroke's share of saving the panes: PaneSaver::Changed.
void BM_PaneSaverChanged_Keystroke(benchmark::State& state) {
    PaneSaver saver(Folder().filePath(QStringLiteral("keys.sqlite")), [] { return PaneState{}; });
    for (auto _ : state)
        saver.Changed();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PaneSaverChanged_Keystroke)->Unit(benchmark::kNanosecond);

// One save of the panes on the saver's thread, waiting for the disk, with `range(0)` characters
// in each pane.
void BM_PaneStoreSave(benchmark::State& state) {
    PaneStore store(Folder().filePath(QStringLiteral("panes-%1.sqlite").arg(state.range(0))));
    if (!store.Open())
        state.SkipWithError("cannot open the pane file");
    PaneState panes{QString(state.range(0), u'a'), QString(state.range(0), QChar(0x0643)), 0};
    for (auto _ : state) {
        panes.source[0] = QChar(char16_t(u'a' + state.iterations() % 26));
        store.Save(panes);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2 * 2);
}
BENCHMARK(BM_PaneStoreSave)->Arg(1000)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
