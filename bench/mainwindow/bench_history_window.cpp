#include "history/HistoryStore.h"
#include "mainwindow/HistoryWindow.h"
#include "mainwindow/MainWindowFixture.h"
#include "mainwindow/RichTextPane.h"
#include "mainwindow/frm_Main.h"
#include "platform/Application.h"
#include "session/HistoryKeeper.h"
#include "support/UserFolders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>

// The history as the user feels it in the real window: a keystroke while translations are being
// stored, and the history window's search as the user types, over 10,000 short entries and over
// 1,000 long ones (a history file of about 444 MB).
namespace {

constexpr int Entries = 10000;

HistoryEntry Sentence(int n) {
    static const QString english[] = {QStringLiteral("The weather is fine today"),
                                      QStringLiteral("Where is the station"),
                                      QStringLiteral("I like green tea")};
    static const QString arabic[] = {QStringLiteral("الطقس جميل اليوم"), QStringLiteral("أين المحطة"),
                                     QStringLiteral("أحب الشاي الأخضر")};
    QString source = english[n % 3] + QStringLiteral(" number %1").arg(n);
    if (n == Entries / 2)
        source += QStringLiteral(" zanzibar");
    return {0, source, arabic[n % 3] + QStringLiteral(" رقم %1").arg(n), n % 2, {}, {}};
}

// Fills the history of this run's user folders once.
void FillHistory() {
    static const bool filled = [] {
        HistoryStore store;
        store.Open();
        for (int n = 0; n < Entries; ++n)
            store.Add(Sentence(n));
        return true;
    }();
    (void)filled;
}

class Longest {
public:
    void Start() { m_start = std::chrono::steady_clock::now(); }
    void Stop() { m_longest = std::max(m_longest, std::chrono::steady_clock::now() - m_start); }
    double Milliseconds() const { return std::chrono::duration<double, std::milli>(m_longest).count(); }

private:
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::duration m_longest{};
};

// One keystroke in the source pane right after a translation was handed to the history (the
// GUI thread's whole share: the hand-over, the key's handling, the pane saver's notice), while
// the writer thread stores the earlier ones into a history of 10,000 entries. The goal: the
// longest under 5 ms.
void BM_KeystrokeWhileStoring(benchmark::State& state) {
    FillHistory();
    const QTemporaryDir dir;
    const std::unique_ptr<TfrmMain> shown =
        ShowMainWindowOverData(dir.filePath(QStringLiteral("Zarnovel.ini")));
    TfrmMain& form = *shown;
    auto* keeper = form.findChild<HistoryKeeper*>();
    auto* pane = form.findChild<RichTextPane*>(QStringLiteral("E1"));
    pane->setFocus();
    Longest longest;
    Longest add;
    int n = Entries;
    for (auto _ : state) {
        longest.Start();
        add.Start();
        keeper->Add(Sentence(n++));
        add.Stop();
        QTest::keyClick(pane, Qt::Key_A);
        longest.Stop();
        state.PauseTiming();
        if (n % 50 == 0)
            pane->SetBodyText(QString());
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["longest_ms"] = longest.Milliseconds();
    state.counters["add_longest_ms"] = add.Milliseconds();
}
BENCHMARK(BM_KeystrokeWhileStoring)->Iterations(500)->Unit(benchmark::kMicrosecond);

// How long a key took to be answered, and the longest stretch in which the GUI thread did not
// come back to its event loop meanwhile: the longest the window could not paint.
struct Answer {
    double answerMs = 0;
    double gapMs = 0;
};

// Does `ask` (a key, the window shown), which gives the history window, and turns the event loop
// until that lists the answer to its newest search.
Answer AwaitAnswer(const std::function<HistoryWindow*()>& ask) {
    QElapsedTimer clock;
    qint64 lastTurn = 0;
    qint64 gap = 0;
    const auto turn = [&] {
        const qint64 now = clock.nsecsElapsed();
        gap = std::max(gap, now - lastTurn);
        lastTurn = now;
    };
    QTimer turns;
    QObject::connect(&turns, &QTimer::timeout, &turns, turn);
    turns.start(0);
    clock.start();
    HistoryWindow* window = ask();
    turn();
    while (window->isSearching() || !window->isVisible())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The list filled and painted.
    QCoreApplication::processEvents();
    turn();
    return {double(clock.nsecsElapsed()) / 1e6, double(gap) / 1e6};
}

// One key with its text: QTest::keyClicks takes Latin-1 only.
void Key(QWidget* widget, const QString& text) {
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text, Qt::NoModifier);
}

// Ctrl+H, until the list is shown.
std::pair<Answer, HistoryWindow*> OpenHistory(TfrmMain& form) {
    HistoryWindow* window = nullptr;
    const Answer opened = AwaitAnswer([&] {
        QTest::keyClick(&form, Qt::Key_H, Qt::ControlModifier);
        return window = form.findChild<HistoryWindow*>(QStringLiteral("frmHistory"));
    });
    return {opened, window};
}

// One keystroke in the history window's search box, until the list shows its answer.
void BM_SearchBoxKeystroke_10000Entries(benchmark::State& state, QString typed) {
    FillHistory();
    const QTemporaryDir dir;
    const std::unique_ptr<TfrmMain> shown =
        ShowMainWindowOverData(dir.filePath(QStringLiteral("Zarnovel.ini")));
    TfrmMain& form = *shown;
    HistoryWindow* window = OpenHistory(form).second;
    auto* search = window->findChild<QLineEdit*>(QStringLiteral("edtSearch"));
    double longestAnswer = 0;
    double longestGap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        AwaitAnswer([&] {
            search->setText(typed.chopped(1));
            return window;
        });
        state.ResumeTiming();
        const Answer answer = AwaitAnswer([&] {
            Key(search, typed.right(1));
            return window;
        });
        longestAnswer = std::max(longestAnswer, answer.answerMs);
        longestGap = std::max(longestGap, answer.gapMs);
    }
    state.counters["answer_longest_ms"] = longestAnswer;
    state.counters["gap_longest_ms"] = longestGap;
    state.counters["listed"] = double(window->entries().size());
}
BENCHMARK_CAPTURE(BM_SearchBoxKeystroke_10000Entries, rare_word, QStringLiteral("zanzibar"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchBoxKeystroke_10000Entries, arabic_word, QStringLiteral("المحطة"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchBoxKeystroke_10000Entries, one_letter, QStringLiteral("w"))
    ->Unit(benchmark::kMillisecond);

constexpr int LongEntries = 1000;

// About 150 KB of English text and 35,000 Arabic letters of translation: 1,000 of them make a
// file of about 444 MB with the words' index.
HistoryEntry LongEntry(int n) {
    static const QString english = QStringLiteral(
        "The report of the committee was read aloud and discussed at length by all present.\n");
    static const QString arabic = QStringLiteral("قرأت اللجنة تقريرها بصوت عال وناقشه الحاضرون طويلا\n");
    QString source = QStringLiteral("Entry %1 of the long history\n").arg(n);
    while (source.size() < 150000)
        source += english;
    QString result = QStringLiteral("المدخل %1\n").arg(n);
    while (result.size() < 35000)
        result += arabic;
    if (n == LongEntries / 2)
        source += QStringLiteral("zanzibar");
    return {0, source, result, n % 2, {}, {}};
}

// A home of its own, made once, whose history holds the long entries; the other benchmarks keep
// theirs.
class LongHistoryHome {
public:
    LongHistoryHome() : m_oldHome(qgetenv("HOME")) {
        static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/zn-bench-long-XXXXXX"));
        qputenv("HOME", home.path().toLocal8Bit());
        static const bool filled = [] {
            HistoryStore store;
            store.Open();
            for (int n = 0; n < LongEntries; ++n)
                store.Add(LongEntry(n));
            return true;
        }();
        (void)filled;
    }
    ~LongHistoryHome() { qputenv("HOME", m_oldHome); }
    LongHistoryHome(const LongHistoryHome&) = delete;
    LongHistoryHome& operator=(const LongHistoryHome&) = delete;

private:
    QByteArray m_oldHome;
};

// In bytes; "VmRSS:" now, or "VmHWM:" the peak since ResetPeak.
double Memory(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(strlen(field))).trimmed().split(' ').constFirst().toDouble() * 1024;
    return 0;
}

void ResetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The history window over 1,000 long entries: opened (the newest 1,000 listed), then a word
// typed key by key, an Arabic word, a rare word, and the box emptied again. Each key is
// answered before the next. The goals: every key answered with no gap over 50 ms in which the
// window cannot paint, and resident memory within 100 MB of the idle window's.
void BM_LongHistory_1000Entries(benchmark::State& state) {
    const LongHistoryHome home;
    Answer open;
    Answer keys;
    double grown = 0;
    double peak = 0;
    for (auto _ : state) {
        const QTemporaryDir dir;
        const std::unique_ptr<TfrmMain> shown =
            ShowMainWindowOverData(dir.filePath(QStringLiteral("Zarnovel.ini")));
        TfrmMain& form = *shown;
        const double idle = Memory("VmRSS:");
        ResetPeak();
        const auto [opened, window] = OpenHistory(form);
        open = {std::max(open.answerMs, opened.answerMs), std::max(open.gapMs, opened.gapMs)};
        auto* search = window->findChild<QLineEdit*>(QStringLiteral("edtSearch"));
        const auto answered = [&](const std::function<void()>& ask) {
            const Answer answer = AwaitAnswer([&] {
                ask();
                return window;
            });
            keys = {std::max(keys.answerMs, answer.answerMs), std::max(keys.gapMs, answer.gapMs)};
        };
        for (const QString& word :
             {QStringLiteral("committee"), QStringLiteral("اللجنة"), QStringLiteral("zanzibar")}) {
            for (const QChar letter : word)
                answered([&] { Key(search, letter); });
            answered([&] { search->clear(); });
        }
        grown = std::max(grown, Memory("VmRSS:") - idle);
        peak = std::max(peak, Memory("VmHWM:") - idle);
    }
    state.counters["open_answer_ms"] = open.answerMs;
    state.counters["open_gap_ms"] = open.gapMs;
    state.counters["key_answer_longest_ms"] = keys.answerMs;
    state.counters["key_gap_longest_ms"] = keys.gapMs;
    state.counters["rss_above_idle_MB"] = grown / (1 << 20);
    state.counters["peak_above_idle_MB"] = peak / (1 << 20);
    state.counters["file_MB"] = double(QFileInfo(HistoryStore::DefaultPath()).size()) / (1 << 20);
}
BENCHMARK(BM_LongHistory_1000Entries)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    UserFolders folders;
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
