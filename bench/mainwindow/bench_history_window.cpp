#include "history/HistoryStore.h"
#include "mainwindow/HistoryKeeper.h"
#include "mainwindow/HistoryWindow.h"
#include "mainwindow/MainWindowFixture.h"
#include "mainwindow/RichTextPane.h"
#include "mainwindow/frm_Main.h"
#include "platform/Application.h"
#include "support/UserFolders.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <chrono>

// The history as the user feels it in the real window: a keystroke while translations are being
// stored, and the history window's search as the user types, over 10,000 entries.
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

// One keystroke in the history window's search box: the search and the list filled again.
void BM_SearchBoxKeystroke_10000Entries(benchmark::State& state, QString typed) {
    FillHistory();
    const QTemporaryDir dir;
    const std::unique_ptr<TfrmMain> shown =
        ShowMainWindowOverData(dir.filePath(QStringLiteral("Zarnovel.ini")));
    TfrmMain& form = *shown;
    QTest::keyClick(&form, Qt::Key_H, Qt::ControlModifier);
    auto* window = form.findChild<HistoryWindow*>(QStringLiteral("frmHistory"));
    auto* search = window->findChild<QLineEdit*>(QStringLiteral("edtSearch"));
    Longest longest;
    for (auto _ : state) {
        state.PauseTiming();
        search->setText(typed.chopped(1));
        state.ResumeTiming();
        longest.Start();
        // One key with its text: QTest::keyClicks takes Latin-1 only.
        QTest::sendKeyEvent(QTest::Click, search, Qt::Key_unknown, typed.right(1), Qt::NoModifier);
        longest.Stop();
    }
    state.counters["longest_ms"] = longest.Milliseconds();
    state.counters["listed"] = double(window->entries().size());
}
BENCHMARK_CAPTURE(BM_SearchBoxKeystroke_10000Entries, rare_word, QStringLiteral("zanzibar"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchBoxKeystroke_10000Entries, arabic_word, QStringLiteral("المحطة"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchBoxKeystroke_10000Entries, one_letter, QStringLiteral("w"))
    ->Unit(benchmark::kMillisecond);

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
