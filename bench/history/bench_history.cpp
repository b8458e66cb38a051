#include "history/HistoryStore.h"
#include "history/HistoryWriter.h"
#include "history/PaneSaver.h"
#include "history/PaneStore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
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

// A history of exactly `entries` entries whose limit is that size: 1,000 stored one by one, then
// copied over and over by SQL (the index text with them), then cut to the size.
QString HistoryOf(int entries) {
    const QString file = Folder().filePath(QStringLiteral("sized-%1.sqlite").arg(entries));
    if (QFileInfo::exists(file))
        return file;
    {
        HistoryStore store(file);
        if (!store.Open() || !store.SetLimit(entries))
            return {};
        for (int n = 0; n < std::min(entries, 1000); ++n)
            store.Add(Sentence(n));
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copier"));
        db.setDatabaseName(file);
        db.open();
        QSqlQuery query(db);
        for (int stored = std::min(entries, 1000); stored < entries; stored *= 2) {
            query.exec(QStringLiteral("BEGIN"));
            query.exec(QStringLiteral("INSERT INTO entries (source, result, direction, service, time) "
                                      "SELECT source, result, direction, service, time FROM entries "
                                      "ORDER BY id"));
            query.exec(QStringLiteral("INSERT INTO words (rowid, source, result) SELECT id + %1, c0, c1 "
                                      "FROM words_content WHERE id <= %1")
                           .arg(stored));
            query.exec(QStringLiteral("COMMIT"));
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("copier"));
    HistoryStore store(file);
    if (!store.Open() || !store.SetLimit(entries) || store.Count() != entries)
        return {};
    return file;
}

// One translation stored into a history at its limit of `range(0)` entries (the oldest is
// dropped each time): what a store costs at 1,000, 100,000 and 1,000,000 entries.
void BM_StoreAdd_AtLimit(benchmark::State& state) {
    const int entries = int(state.range(0));
    const QString file = HistoryOf(entries);
    HistoryStore store(file);
    if (file.isEmpty() || !store.Open() || !store.SetLimit(entries))
        state.SkipWithError("cannot make the history");
    Longest longest;
    int n = entries;
    for (auto _ : state) {
        longest.Start();
        store.Add(Sentence(n++));
        longest.Stop();
    }
    state.counters["longest_us"] = longest.Microseconds();
    state.counters["entries"] = double(store.Count().value_or(-1));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreAdd_AtLimit)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);

// Deleting one entry of a history of `range(0)` entries, the newest first: the search index is
// merged whole so that no word of it is left in the file.
void BM_StoreRemove(benchmark::State& state) {
    const int entries = int(state.range(0));
    const QString file = Folder().filePath(QStringLiteral("remove-%1.sqlite").arg(entries));
    QFile::remove(file);
    QFile::copy(HistoryOf(entries), file);
    HistoryStore store(file);
    if (!store.Open() || !store.SetLimit(entries))
        state.SkipWithError("cannot make the history");
    qint64 id = store.Search({}, 1).value_or(QList<HistoryEntry>()).value(0).id;
    for (auto _ : state)
        store.Remove(id--);
    state.counters["entries"] = double(store.Count().value_or(-1));
    state.counters["file_mb"] = double(QFileInfo(file).size()) / 1e6;
}
BENCHMARK(BM_StoreRemove)->Arg(10000)->Arg(100000)->Iterations(10)->Unit(benchmark::kMillisecond);

// Indexing every entry again, as the first opening of a history with an earlier index does.
void BM_RebuildIndex(benchmark::State& state) {
    const int entries = int(state.range(0));
    HistoryStore store(HistoryOf(entries));
    if (!store.Open() || !store.SetLimit(entries))
        state.SkipWithError("cannot make the history");
    for (auto _ : state)
        if (!store.RebuildIndex())
            state.SkipWithError("cannot index the history");
    state.counters["entries"] = entries;
}
BENCHMARK(BM_RebuildIndex)->Arg(10000)->Arg(100000)->Iterations(2)->Unit(benchmark::kMillisecond);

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
