#include "MainWindowFixture.h"
#include "history/HistoryStore.h"
#include "history/PaneStore.h"
#include "mainwindow/HistoryWindow.h"
#include "mainwindow/RichTextPane.h"
#include "support/FileSizeLimit.h"
#include "support/ForeignWriteLock.h"
#include "support/StandInService.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace {

// Answers every message box that comes up with `answer` and records its text: a box shown twice
// is counted twice.
class BoxRecorder : public QObject {
public:
    // Polls instead of waiting for a signal: the timer also fires inside the nested event loop of
    // a modal box, so a click that opens one can return to the test. A box without the wanted
    // button gets its default button clicked instead.
    explicit BoxRecorder(QMessageBox::StandardButton answer = QMessageBox::Ok) : m_answer(answer) {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            // The text is taken before the click, because the click ends the box.
            texts << box->text();
            QAbstractButton* button = box->button(m_answer);
            (button ? button : box->defaultButton())->click();
        });
        m_timer.start(10);
    }
    void setAnswer(QMessageBox::StandardButton answer) { m_answer = answer; }
    QStringList texts;

private:
    QTimer m_timer;
    QMessageBox::StandardButton m_answer;
};

// Types `text` key by key, Arabic letters included (QTest::keyClicks takes Latin-1 only).
void Type(QWidget* widget, const QString& text) {
    for (const QChar letter : text) {
        // For ASCII letters and digits Qt's key codes equal the upper-case character: 'h' becomes
        // 'H', which is Qt::Key_H. An Arabic letter has no such code and goes out as Key_unknown.
        const Qt::Key key = letter.isLetterOrNumber() && letter.unicode() < 128
                                ? Qt::Key(letter.toUpper().unicode())
                                : (letter == QLatin1Char(' ') ? Qt::Key_Space : Qt::Key_unknown);
        // The letter travels as the event's text, which is what an edit field inserts, so a letter
        // sent with Key_unknown still arrives.
        QTest::sendKeyEvent(QTest::Click, widget, key, QString(letter), Qt::NoModifier);
    }
}

QString DataFolder() {
    return QFileInfo(HistoryStore::DefaultPath()).absolutePath();
}

// The id stays 0 and the last two fields empty. The recall test for long entries relies on 0
// meaning that no stored entry has arrived yet.
HistoryEntry Entry(const QString& source, const QString& result, int direction = 0) {
    return {0, source, result, direction, {}, {}};
}

// Keeps the order it is given, so comparisons also check that the newest entry comes first.
QStringList Sources(const QList<HistoryEntry>& entries) {
    QStringList sources;
    for (const HistoryEntry& entry : entries)
        sources << entry.source;
    return sources;
}

// What the pane file holds now, read beside the running window.
QString SavedSource() {
    PaneStore store;
    // A store that cannot be opened yields a marker rather than an empty string, so a failure to
    // open shows up in the comparison and is not taken for an empty pane. A store with nothing
    // saved gives an empty source.
    return store.Open() ? store.Load().value_or(PaneState{}).source : QStringLiteral("<cannot open>");
}

// The long translations: a first line that names the entry, then lines of words up to
// LongTextSize characters, one byte each in the file and two in a QString.
constexpr int LongEntries = 5;
constexpr qsizetype LongTextSize = 4 << 20;
// Five entries with two texts of 4,194,304 characters at two bytes each: 83,886,080 bytes, or 80
// MB, if they were all held as QStrings.
constexpr qsizetype LongHistoryBytes = LongEntries * 2 * LongTextSize * qsizetype(sizeof(QChar));

// Whole lines are added while they fit. A line is 54 characters long, so the text ends 0 to 53
// characters short of LongTextSize. The same first line gives the same text again, which lets a
// test rebuild an entry and compare it with the recalled one.
QString LongText(const QString& firstLine) {
    static const QString line = QStringLiteral("the quick brown fox jumps over the lazy dog once more\n");
    QString text = firstLine + QLatin1Char('\n');
    text.reserve(LongTextSize);
    while (text.size() + line.size() <= LongTextSize)
        text += line;
    return text;
}

// Source and result begin with different words, so a search for "beta 2" can match entry 2 through
// its result alone while the list shows its source.
HistoryEntry LongEntry(int n) {
    return Entry(LongText(QStringLiteral("alpha %1 text").arg(n)),
                 LongText(QStringLiteral("beta %1 translation").arg(n)));
}

// What the process holds in memory now, in bytes.
qint64 Resident() {
    // The kernel gives the figure in kB: a line "VmRSS: 20480 kB" loses its six-character label,
    // is trimmed and cut at the space, and 20480 * 1024 gives 20,971,520 bytes.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        qFatal("/proc/self/status cannot be read");
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').constFirst().toLongLong() * 1024;
    qFatal("no VmRSS in /proc/self/status");
}

} // namespace

// The history and the panes as the user meets them in the real window: translations through
// the stand-in service go to the history file, the history window finds, recalls, deletes and
// exports them, and the panes come back at the next start.
class TestHistoryWindow : public QObject {
    Q_OBJECT

private:
    // Members are destroyed in reverse order, so the window goes before the service it talks to
    // and the folder that holds its settings. cleanup() keeps the same order.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<StandInService> m_service;
    std::unique_ptr<TfrmMain> m_form;

    QString Ini() const { return m_dir->filePath(QStringLiteral("Zarnovel.ini")); }

    // The settings are written when the file does not exist yet. A second Start() in the same test
    // therefore ignores its arguments and runs on what the first run left, which panesComeBack
    // needs. `history` holds lines for the [History] section; empty means the program's defaults.
    void Start(int direction = 0, const QString& history = QString()) {
        if (!QFileInfo::exists(Ini()))
            QVERIFY(WriteFile(
                Ini(),
                QStringLiteral("[General]\nDirection=%1\n[Service]\nWebAddress=http://translate.google.com\n"
                               "[Connection]\nNoProxy=0\n"
                               "Address=127.0.0.1\nPort=%2\n[History]\n%3\n")
                    .arg(direction)
                    .arg(m_service->port())
                    .arg(history)
                    .toUtf8()));
        m_form = ShowMainWindowOverData(Ini());
    }

    RichTextPane* Source() const { return Find<RichTextPane>(m_form.get(), "E1"); }
    RichTextPane* Result() const { return Find<RichTextPane>(m_form.get(), "e2"); }
    // The checked button stands for Arabic to English, direction 1, whatever its name suggests.
    bool FromArabic() const { return Find<QRadioButton>(m_form.get(), "rbChnToEng")->isChecked(); }

    // The answer is queued before the click, so the service has it ready when the request comes.
    // The wait runs the event loop until the translation is over, and the last check makes sure
    // the pane shows this answer.
    void Translate(const QString& source, const QString& result) {
        m_service->enqueueTranslation(result);
        Source()->SetBodyText(source);
        QTest::mouseClick(Find<QPushButton>(m_form.get(), "btnTranslate"), Qt::LeftButton);
        QTRY_VERIFY(!m_form->IsTranslating());
        QCOMPARE(Result()->GetBodyText(), result);
    }

    // The window gone, and with it its writer thread: everything it was given is written.
    static QList<HistoryEntry> Stored() {
        // Reads through a store of its own. The null search text matches the whole history, newest
        // first. Tests that call this while the window still runs poll it with QTRY_COMPARE,
        // because a write may not have landed yet.
        HistoryStore store;
        if (!store.Open())
            qFatal("%s", qPrintable(store.error()));
        return store.Search(QString()).value_or(QList<HistoryEntry>());
    }

    // Entries are added one by one, so the last in the list is the newest and is listed first. The
    // store is closed on return, before the window starts.
    static void Fill(const QList<HistoryEntry>& entries) {
        HistoryStore store;
        QVERIFY2(store.Open(), qPrintable(store.error()));
        for (const HistoryEntry& entry : entries)
            QVERIFY(store.Add(entry));
    }

    // Null when Ctrl+H shows no history window; the list is filled when it returns.
    HistoryWindow* OpenHistory() {
        QTest::keyClick(m_form.get(), Qt::Key_H, Qt::ControlModifier);
        auto* window = m_form->findChild<HistoryWindow*>(QStringLiteral("frmHistory"));
        // The conditions run in order: the window exists, it is visible, its first search has
        // answered. A failure at any step gives null, which callers check before using the window.
        return window && QTest::qWaitFor([window] { return window->isVisible(); }) && Answered(window)
                   ? window
                   : nullptr;
    }

    // The search runs on another thread; true once the newest one has answered.
    static bool Answered(HistoryWindow* window) {
        // Returns at once when no search is running. The ten seconds leave room for the long
        // history.
        return QTest::qWaitFor([window] { return !window->isSearching(); }, 10000);
    }

    static QStringList Listed(HistoryWindow* window) {
        auto* list = Find<QTreeWidget>(window, "lstEntries");
        QStringList sources;
        // Column 2 holds the source, shortened to its first line for long texts, so this returns
        // what the user sees and not the stored text.
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            sources << list->topLevelItem(i)->text(2);
        return sources;
    }

    // The history of long translations is made once and copied for each test that needs it.
    QTemporaryDir m_long;
    QString LongHistory() const { return m_long.filePath(QStringLiteral("long.sqlite")); }

    void FillLong() {
        // init() has removed the data folder. QFile::copy neither creates folders nor overwrites a
        // file, so the folder has to be made first and the history must not exist yet.
        QVERIFY(QDir().mkpath(DataFolder()));
        QVERIFY(QFile::copy(LongHistory(), HistoryStore::DefaultPath()));
    }

private slots:
    void initTestCase() {
        // Runs once, before the first init(). The order of adding fixes the list later tests
        // expect: "newest", then alpha 4 down to alpha 0, then "short alpha". The store is closed
        // at the end of this function, before the file is copied.
        HistoryStore store(LongHistory());
        QVERIFY2(store.Open(), qPrintable(store.error()));
        QVERIFY(store.Add(Entry("short alpha", QStringLiteral("قصير"))));
        for (int n = 0; n < LongEntries; ++n)
            QVERIFY(store.Add(LongEntry(n)));
        QVERIFY(store.Add(Entry(QStringLiteral("newest"), QStringLiteral("الأحدث"))));
    }

    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_service = std::make_unique<StandInService>();
        // The data folder lies outside m_dir, so entries of the previous test would otherwise
        // still be there. Removing a folder that does not exist counts as success.
        QVERIFY(QDir(DataFolder()).removeRecursively());
        // faultsAreToldOnce leaves a plain file in the folder's place, which removeRecursively
        // does not remove.
        QFile::remove(DataFolder());
    }
    void cleanup() {
        m_form.reset();
        m_service.reset();
        m_dir.reset();
    }

    void translationsAreStored_data() {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("result");
        QTest::newRow("English to Arabic") << 0 << "hello world" << QStringLiteral("مرحبا بالعالم");
        QTest::newRow("Arabic to English") << 1 << QStringLiteral("صباح الخير") << "good morning";
    }
    // The same translation twice in a row is kept once.
    void translationsAreStored() {
        QFETCH(int, direction);
        QFETCH(QString, source);
        QFETCH(QString, result);
        Start(direction);
        // The second of slack lets a stored time that is less precise than the clock still fall
        // within the bounds.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        Translate(source, result);
        Translate(source, result);
        // Destroying the window ends its writer, so the file is complete when it is read.
        m_form.reset();
        const QList<HistoryEntry> stored = Stored();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].source, source);
        QCOMPARE(stored[0].result, result);
        QCOMPARE(stored[0].direction, direction);
        QVERIFY(stored[0].time >= before && stored[0].time <= QDateTime::currentDateTimeUtc());
    }

    // An empty section tests the default, which is to keep. With a limit of 2 the third
    // translation pushes out "one", the oldest. With Keep=0 not even the file may appear.
    void optionsDecideWhatIsKept_data() {
        QTest::addColumn<QString>("history");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<bool>("fileMade");
        QTest::newRow("on without a key") << "" << QStringList{"three", "two", "one"} << true;
        QTest::newRow("off") << "Keep=0" << QStringList{} << false;
        QTest::newRow("a limit of 2") << "Limit=2" << QStringList{"three", "two"} << true;
    }
    void optionsDecideWhatIsKept() {
        QFETCH(QString, history);
        QFETCH(QStringList, kept);
        QFETCH(bool, fileMade);
        Start(0, history);
        for (const char* source : {"one", "two", "three"})
            Translate(QString::fromLatin1(source), QStringLiteral("ترجمة ") + QString::fromLatin1(source));
        m_form.reset();
        // Checked before Stored() is called, and Stored() is skipped when no file is expected,
        // because opening a store can itself create the file.
        QCOMPARE(QFileInfo::exists(HistoryStore::DefaultPath()), fileMade);
        if (fileMade) {
            QStringList sources;
            for (const HistoryEntry& entry : Stored())
                sources << entry.source;
            QCOMPARE(sources, kept);
        }
    }

    void windowOpens_data() {
        QTest::addColumn<bool>("byMenu");
        QTest::newRow("Ctrl+H") << false;
        QTest::newRow("the item of the help menu") << true;
    }
    void windowOpens() {
        QFETCH(bool, byMenu);
        Fill({Entry("first", "الأول"), Entry("second", "الثاني")});
        Start();
        HistoryWindow* window = nullptr;
        if (byMenu) {
            auto* menu = Find<QMenu>(m_form.get(), "pmHelp");
            // Triggering the action skips the popup menu, so the window is looked up by name as
            // OpenHistory() does, and the same waits follow below.
            Find<QAction>(menu, "miHistory")->trigger();
            window = m_form->findChild<HistoryWindow*>(QStringLiteral("frmHistory"));
        } else {
            window = OpenHistory();
        }
        QVERIFY(window);
        QTRY_VERIFY(window->isVisible());
        QVERIFY(Answered(window));
        QCOMPARE(Listed(window), (QStringList{"second", "first"}));
    }

    // The list shows sources even when the match is in the result. "hel" finds "hello world" by
    // its source and the Arabic entry by its result "hello my friend"; the Arabic one is newer and
    // comes first.
    void searchFindsAsTheUserTypes_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("an English word begun")
            << "hel" << QStringList{QStringLiteral("مَرْحَبًا يا صديقي"), "hello world"};
        QTest::newRow("an Arabic word without its vowel marks")
            << QStringLiteral("مرحبا") << QStringList{QStringLiteral("مَرْحَبًا يا صديقي"), "hello world"};
        QTest::newRow("an Arabic word of a result") << QStringLiteral("الخير") << QStringList{"good morning"};
        QTest::newRow("two words, both needed")
            << "hello friend" << QStringList{QStringLiteral("مَرْحَبًا يا صديقي")};
        // Taken as plain text, the input asks for a word beginning with "or" beside "good", and no
        // entry has one.
        QTest::newRow("query syntax is only text") << "\"good OR" << QStringList{};
        QTest::newRow("a word nowhere") << "zebra" << QStringList{};
    }
    void searchFindsAsTheUserTypes() {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        Fill({Entry("good morning", QStringLiteral("صباح الخير")),
              Entry("hello world", QStringLiteral("مرحبا بالعالم")),
              Entry(QStringLiteral("مَرْحَبًا يا صديقي"), "hello my friend", 1)});
        Start();
        HistoryWindow* window = OpenHistory();
        QVERIFY(window);
        QCOMPARE(Listed(window).size(), 3);
        auto* search = Find<QLineEdit>(window, "edtSearch");
        Type(search, typed);
        QCOMPARE(search->text(), typed);
        // Typing sends one key at a time and may start several searches; the wait ends when the
        // newest has answered.
        QVERIFY(Answered(window));
        QCOMPARE(Listed(window), found);
        search->clear();
        QVERIFY(Answered(window));
        QCOMPARE(Listed(window).size(), 3);
    }

    // Translations of megabytes each: the event loop keeps running while the list is read, the
    // list shows their first lines as for short ones, the process does not take in the texts it
    // lists, and Enter puts the whole entry back.
    void longEntriesKeepTheWindowAnswering() {
        FillLong();
        Start();
        // Measured before the history window opens, so the growth covers the window, its thread
        // and the lists it reads.
        const qint64 idle = Resident();
        HistoryWindow* window = OpenHistory();
        QVERIFY(window);
        // The " …" marks an entry with more text after its first line. "short alpha" and "newest"
        // are single lines and go without it.
        QCOMPARE(Listed(window), (QStringList{"newest", "alpha 4 text …", "alpha 3 text …", "alpha 2 text …",
                                              "alpha 1 text …", "alpha 0 text …", "short alpha"}));
        int turnsWhileSearching = 0;
        QElapsedTimer sinceTurn;
        qint64 longestGap = 0;
        QTimer turns;
        // A timer with interval 0 fires on each turn of the event loop. Turns counted during a
        // search prove that the search does not block the GUI thread; the longest gap is reported
        // but has no limit, since it depends on the machine's load.
        connect(&turns, &QTimer::timeout, &turns, [&] {
            longestGap = std::max(longestGap, sinceTurn.restart());
            if (window->isSearching())
                ++turnsWhileSearching;
        });
        turns.start(0);
        sinceTurn.start();
        auto* search = Find<QLineEdit>(window, "edtSearch");
        // Waiting after each letter makes all seven searches run to their end, so the memory
        // figure covers a full series of reads and not ones cut short by the next key.
        for (const QChar letter : QStringLiteral("alpha 3")) {
            Type(search, letter);
            QVERIFY(Answered(window));
        }
        turns.stop();
        qInfo("%d turns of the event loop while searching, the longest gap %lld ms", turnsWhileSearching,
              longestGap);
        QVERIFY(turnsWhileSearching > 0);
        QCOMPARE(Listed(window), QStringList{"alpha 3 text …"});
        // The window, its thread and what SQLite keeps of the last values it read take some
        // megabytes whatever the history; holding the texts listed takes most of their size.
        // AddressSanitizer keeps freed blocks resident in its quarantine: the figure counts them too.
        const qint64 grown = Resident() - idle;
#ifndef __SANITIZE_ADDRESS__
        // A third of 80 MB is about 26.7 MB: enough for the window and SQLite, but far below what
        // holding the listed texts would take. The shifts by 20 turn bytes into MB for the
        // message.
        QVERIFY2(
            grown < LongHistoryBytes / 3,
            qPrintable(
                QStringLiteral("%1 MB more for %2 MB of text").arg(grown >> 20).arg(LongHistoryBytes >> 20)));
#else
        Q_UNUSED(grown);
#endif

        HistoryEntry recalled;
        connect(window, &HistoryWindow::recalled, window,
                [&](const HistoryEntry& entry) { recalled = entry; });
        QTest::keyClick(search, Qt::Key_Return);
        // The list holds first lines, so the full entry is read after Enter and arrives by the
        // signal some time later. The id leaves 0 when it does.
        QTRY_VERIFY_WITH_TIMEOUT(recalled.id != 0, 10000);
        const HistoryEntry whole = LongEntry(3);
        QVERIFY(recalled.source == whole.source);
        QVERIFY(recalled.result == whole.result);
    }

    // Keys typed faster than the history is read: only the answer for what the box holds in the
    // end is listed, none for less of it on the way or afterwards.
    void newestQueryWins() {
        FillLong();
        Start();
        HistoryWindow* window = OpenHistory();
        QVERIFY(window);
        auto* list = Find<QTreeWidget>(window, "lstEntries");
        auto* search = Find<QLineEdit>(window, "edtSearch");
        QList<QStringList> shown;
        // The context object of the connection. It is declared after `shown` and so destroyed
        // before it, which ends the connection while the list it writes to still exists.
        QObject watch;
        // Connected after OpenHistory() has waited for the first listing, so that one is not
        // recorded. Each later insertion adds a snapshot of the whole list.
        connect(list->model(), &QAbstractItemModel::rowsInserted, &watch, [&] { shown << Listed(window); });
        Type(search, QStringLiteral("alpha"));
        search->selectAll();
        // The first letter replaces the selected "alpha". Searches for "alpha" or "beta" would
        // list several entries, so an outdated answer would show as a further or a different
        // snapshot.
        Type(search, QStringLiteral("beta 2"));
        QCOMPARE(search->text(), QStringLiteral("beta 2"));
        QVERIFY(Answered(window));
        // Time for a late answer to an older query to arrive; the comparison then demands exactly
        // one insertion.
        QTest::qWait(300);
        QCOMPARE(shown, QList<QStringList>{QStringList{"alpha 2 text …"}});
    }

    void recallPutsTheEntryBack_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("double-click") << "double-click";
        QTest::newRow("Enter in the list") << "list";
        QTest::newRow("Enter in the search box") << "search";
    }
    void recallPutsTheEntryBack() {
        QFETCH(QString, how);
        Fill({Entry("older", QStringLiteral("أقدم")), Entry(QStringLiteral("كتاب جديد"), "a new book", 1)});
        Start(0);
        Source()->SetBodyText(QStringLiteral("typed before"));
        HistoryWindow* window = OpenHistory();
        QVERIFY(window);
        auto* list = Find<QTreeWidget>(window, "lstEntries");
        auto* search = Find<QLineEdit>(window, "edtSearch");
        QVERIFY(QTest::qWaitForWindowExposed(window));
        if (how == "double-click") {
            // Row 1 is the older entry, stored with direction 0. Choosing the second row shows
            // that the clicked entry is recalled and not simply the first.
            QTreeWidgetItem* item = list->topLevelItem(1);
            list->scrollToItem(item);
            QVERIFY2(!list->visualItemRect(item).isEmpty(), "the entry is not shown");
            const QPoint place = list->visualItemRect(item).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, place);
            // A single click must not recall. The pause gives a wrong recall time to reach the
            // panes before the check.
            QTest::qWait(200);
            QCOMPARE(Source()->GetBodyText(), "typed before");
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, place);
            QTRY_COMPARE(Source()->GetBodyText(), "older");
            QCOMPARE(Result()->GetBodyText(), QStringLiteral("أقدم"));
            QVERIFY(!FromArabic());
            return;
        }
        if (how == "list") {
            list->setFocus();
            list->setCurrentItem(list->topLevelItem(0));
            QTest::keyClick(list, Qt::Key_Return);
        } else {
            Type(search, QStringLiteral("كتاب"));
            // Enter follows without waiting for the search. The wanted entry is first in the full
            // list and in the search's answer, so the expected recall is the same either way.
            QTest::keyClick(search, Qt::Key_Return);
        }
        QTRY_COMPARE(Source()->GetBodyText(), QStringLiteral("كتاب جديد"));
        QCOMPARE(Result()->GetBodyText(), "a new book");
        QVERIFY(FromArabic());
        // The settings file started with Direction=0, so the recall has changed the saved
        // direction as well as the button.
        QCOMPARE(SettingsFile(Ini()).Load().Direction, TranslationDirection::ArabicToEnglish);
        QVERIFY(window->isVisible());
    }

    // Another program (the command line) deleted the entry after the list was read: the panes
    // keep what they hold, and the entry leaves the list with a word why.
    void recallOfAnEntryDeletedMeanwhile() {
        Fill({Entry("kept", QStringLiteral("باق")), Entry("deleted", QStringLiteral("محذوف"))});
        Start();
        Source()->SetBodyText(QStringLiteral("typed before"));
        HistoryWindow* window = OpenHistory();
        QVERIFY(window);
        QCOMPARE(Listed(window), (QStringList{"deleted", "kept"}));
        // A second store in the same process has its own connection and stands in for the other
        // program. The window is not told of the deletion and still lists the entry.
        HistoryStore other;
        QVERIFY2(other.Open(), qPrintable(other.error()));
        // entries() runs in the order of the list, so the first one is "deleted", the entry that
        // Enter in the search box asks for next.
        QVERIFY(other.Remove(window->entries().constFirst().id));
        QTest::keyClick(Find<QLineEdit>(window, "edtSearch"), Qt::Key_Return);
        auto* status = Find<QLabel>(window, "labStatus");
        QTRY_VERIFY2(status->text().contains("no longer in the history"), qPrintable(status->text()));
        QCOMPARE(Listed(window), QStringList{"kept"});
        QCOMPARE(Source()->GetBodyText(), "typed before");
    }

    // Delete all asks first; Cancel keeps everything.
    void deleteOneAndAll() {
        Fill({Entry("one", "١"), Entry("two", "٢"), Entry("three", "٣")});
        Start();
        HistoryWindow* window = OpenHistory();
        QVERIFY(window);
        auto* list = Find<QTreeWidget>(window, "lstEntries");
        list->setCurrentItem(list->topLevelItem(1));
        QTest::mouseClick(Find<QPushButton>(window, "btnDelete"), Qt::LeftButton);
        QTRY_COMPARE(Listed(window), (QStringList{"three", "one"}));

        // Created after the single deletion, which is expected to go through without a question.
        BoxRecorder boxes(QMessageBox::Cancel);
        QTest::mouseClick(Find<QPushButton>(window, "btnDeleteAll"), Qt::LeftButton);
        // No wait is needed: the box runs its own event loop inside the click, so it has been
        // answered by the time mouseClick returns.
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts[0].contains("Delete every entry"), qPrintable(boxes.texts[0]));
        // A deletion made in spite of Cancel would happen on the writer's side and show up late,
        // hence the pause before the list is compared.
        QTest::qWait(200);
        QCOMPARE(Listed(window), (QStringList{"three", "one"}));

        boxes.setAnswer(QMessageBox::Ok);
        QTest::mouseClick(Find<QPushButton>(window, "btnDeleteAll"), Qt::LeftButton);
        QCOMPARE(boxes.texts.size(), 2);
        QTRY_COMPARE(Listed(window), QStringList());
        m_form.reset();
        QCOMPARE(Stored().size(), 0);
    }

    void exportWritesCsv() {
        Fill({Entry("=cmd|' /C calc'!A0", QStringLiteral("سلام")), Entry("peace", QStringLiteral("سلام"))});
        Start();
        HistoryWindow* window = OpenHistory();
        QVERIFY(window);
        const QString target = m_dir->filePath(QStringLiteral("history.csv"));
        // Replaces the file dialog with a function that returns the path at once, so no native
        // dialog has to be operated.
        window->setSaveDialog([target](QWidget*) { return target; });
        QTest::mouseClick(Find<QPushButton>(window, "btnExport"), Qt::LeftButton);
        QTRY_VERIFY(Find<QLabel>(window, "labStatus")->text().contains(QStringLiteral("history.csv")));
        const QByteArray csv = ReadFile(target);
        QVERIFY2(csv.startsWith("\xEF\xBB\xBFTime (UTC),Direction,Source,Result,Service\r\n"),
                 csv.constData());
        const QList<QByteArray> lines = csv.split('\n');
        // Header and two entries each end in a line break, so the split gives three lines and an
        // empty last piece: four.
        QCOMPARE(lines.size(), 4);
        // The newest entry comes first. Its service field is empty, so the comma after the result
        // is followed directly by the carriage return.
        QVERIFY2(lines[1].contains(",peace," + QStringLiteral("سلام").toUtf8() + ",\r"),
                 lines[1].constData());
        // A field that begins with "=" gets an apostrophe in front, so that a spreadsheet shows it
        // as text and does not run it as a formula.
        QVERIFY2(lines[2].contains(",'=cmd|' /C calc'!A0,"), lines[2].constData());
        QVERIFY(Find<QLabel>(window, "labStatus")->text().contains(QStringLiteral("history.csv")));
    }

    void exportThatFailsIsTold() {
        Fill({Entry("peace", QStringLiteral("سلام"))});
        Start();
        HistoryWindow* window = OpenHistory();
        QVERIFY(window);
        // The folder "missing" is not created, so opening the target for writing fails.
        const QString target = m_dir->filePath(QStringLiteral("missing/history.csv"));
        window->setSaveDialog([target](QWidget*) { return target; });
        BoxRecorder boxes;
        QTest::mouseClick(Find<QPushButton>(window, "btnExport"), Qt::LeftButton);
        QTRY_COMPARE(boxes.texts.size(), 1);
        // The recorder looks every 10 ms, so a second box for the same failure would be counted
        // within this time.
        QTest::qWait(100);
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts[0].contains(target), qPrintable(boxes.texts[0]));
        QVERIFY(!QFileInfo::exists(target));
    }

    void panesComeBack_data() {
        QTest::addColumn<QString>("history");
        QTest::addColumn<bool>("restored");
        QTest::newRow("restore on") << "" << true;
        QTest::newRow("restore off") << "RestorePanes=0" << false;
    }
    // The state is on disk while the window still runs, as a crash or kill -9 would find it.
    void panesComeBack() {
        QFETCH(QString, history);
        QFETCH(bool, restored);
        Start(0, history);
        QTest::mouseClick(Find<QRadioButton>(m_form.get(), "rbChnToEng"), Qt::LeftButton);
        QVERIFY(FromArabic());
        Source()->setFocus();
        // The source is typed and the result set by code, so both ways of changing a pane have to
        // lead to a save.
        Type(Source(), QStringLiteral("نص لم يترجم"));
        Result()->SetBodyText(QStringLiteral("a result"));
        const PaneState typed{QStringLiteral("نص لم يترجم"), QStringLiteral("a result"), 1};
        if (restored) {
            PaneStore store;
            QVERIFY2(store.Open(), qPrintable(store.error()));
            // Polled separately from the result, because the two texts may reach the file in
            // different saves.
            QTRY_COMPARE_WITH_TIMEOUT(store.Load().value_or(PaneState{}).source, typed.source, 10000);
            QTRY_COMPARE_WITH_TIMEOUT(store.Load().value_or(PaneState{}).result, typed.result, 10000);
        }
        m_form.reset();
        // The direction the panes had, whatever the settings say now.
        QVERIFY(WriteFile(Ini(), ReadFile(Ini()).replace("Direction=1", "Direction=0")));
        Start();
        QCOMPARE(Source()->GetBodyText(), restored ? typed.source : QString());
        QCOMPARE(Result()->GetBodyText(), restored ? typed.result : QString());
        QCOMPARE(FromArabic(), restored);
    }

    void faultsAreToldOnce_data() {
        QTest::addColumn<QString>("damaged");
        QTest::addColumn<QString>("told");
        QTest::addColumn<int>("kept");
        QTest::newRow("a damaged history file") << "history.sqlite"
                                                << "The history file was damaged; it has been moved to" << 3;
        QTest::newRow("a damaged pane file") << "panes.sqlite"
                                             << "The pane file was damaged; it has been moved to" << 3;
        QTest::newRow("a file where the data folder should be")
            << ""
            << "Until the program starts again, translations are not kept" << 0;
    }
    void faultsAreToldOnce() {
        QFETCH(QString, damaged);
        QFETCH(QString, told);
        QFETCH(int, kept);
        if (damaged.isEmpty()) {
            QVERIFY(QDir().mkpath(QFileInfo(DataFolder()).absolutePath()));
            QVERIFY(WriteFile(DataFolder(), "not a folder"));
        } else {
            QVERIFY(QDir().mkpath(DataFolder()));
            // A SQLite file starts with a fixed header, so 8192 times 'x' is recognised as damaged
            // when it is opened.
            QVERIFY(WriteFile(QDir(DataFolder()).filePath(damaged), QByteArray(8192, 'x')));
        }
        BoxRecorder boxes;
        Start();
        // Three translations, so a message shown per failed write would be counted three times.
        // The typed text and the pause that follow give the pane file its turn as well.
        for (const char* source : {"one", "two", "three"})
            Translate(QString::fromLatin1(source), QStringLiteral("ترجمة"));
        Source()->SetBodyText(QStringLiteral("typed"));
        QTest::qWait(1500);
        m_form.reset();
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts[0].contains(told), qPrintable(boxes.texts[0]));
        if (kept > 0) {
            // Once the damaged file has been moved aside, a new one takes its place and keeps the
            // three translations. A damaged pane file leaves the history untouched, with the same
            // count.
            QCOMPARE(Stored().size(), kept);
            const QStringList aside = QDir(DataFolder()).entryList({damaged + ".damaged-*"}, QDir::Files);
            QCOMPARE(aside.size(), 1);
        } else {
            QVERIFY(QFileInfo(DataFolder()).isFile());
        }
    }

    // Another program holds the history's write lock for 9 s, longer than one wait for it: the
    // translation made meanwhile is stored once the lock is let go, the panes go on being saved,
    // and the user is told nothing.
    void lockHeldByAnotherProgramIsWaitedOut_data() {
        QTest::addColumn<bool>("beforeStart");
        QTest::newRow("taken before the window starts") << true;
        QTest::newRow("taken while the window runs") << false;
    }
    void lockHeldByAnotherProgramIsWaitedOut() {
        QFETCH(bool, beforeStart);
        BoxRecorder boxes;
        // The lock needs an existing history file. When it is taken before the start, Fill() makes
        // the file; otherwise the first translation does, and its storing is awaited so that the
        // lock does not catch it.
        if (beforeStart)
            Fill({Entry("before", QStringLiteral("قبل"))});
        std::unique_ptr<ForeignWriteLock> lock;
        QElapsedTimer held;
        if (beforeStart) {
            lock = std::make_unique<ForeignWriteLock>(HistoryStore::DefaultPath());
            held.start();
        }
        Start();
        if (!beforeStart) {
            Translate(QStringLiteral("before"), QStringLiteral("قبل"));
            QTRY_COMPARE(Sources(Stored()), QStringList{"before"});
            lock = std::make_unique<ForeignWriteLock>(HistoryStore::DefaultPath());
            held.start();
        }
        QVERIFY(lock->isHeld());
        Translate(QStringLiteral("during"), QStringLiteral("أثناء"));
        // Translate() has left "during" in the pane; it is cleared so that the saved source can be
        // compared with the typed text alone.
        Source()->SetBodyText(QString());
        Source()->setFocus();
        Type(Source(), QStringLiteral("typed"));
        // Waits until the lock has been held for 6 s in total, whatever the steps before took;
        // std::max avoids a negative wait. The save then gets 2.5 s, which ends at about 8.5 s,
        // still before the release at 9 s.
        QTest::qWait(int(std::max<qint64>(0, 6000 - held.elapsed())));
        Type(Source(), QStringLiteral(" on"));
        QTRY_COMPARE_WITH_TIMEOUT(SavedSource(), QStringLiteral("typed on"), 2500);
        QVERIFY2(held.elapsed() < 9000, "the pane was saved only after the lock was let go");
        QTest::qWait(int(std::max<qint64>(0, 9000 - held.elapsed())));
        lock->Release();
        // "during" was handed over while the lock was held and may be written some time after the
        // release, hence the long timeout.
        QTRY_COMPARE_WITH_TIMEOUT(Sources(Stored()), (QStringList{"during", "before"}), 15000);
        Type(Source(), QStringLiteral(" after"));
        QTRY_COMPARE_WITH_TIMEOUT(SavedSource(), QStringLiteral("typed on after"), 3000);
        QCOMPARE(boxes.texts, QStringList());
    }

    // A write that still fails when it has been tried again fails alone: it is told once however
    // many fail after it, later translations are stored again, and a deletion that fails says so.
    void failedWritesAreToldAndPass() {
        BoxRecorder boxes;
        // With restoring off, pane saves cannot fail under the size limit and add boxes of their
        // own to the count.
        Start(0, QStringLiteral("RestorePanes=0"));
        Translate(QStringLiteral("kept"), QStringLiteral("محفوظ"));
        QTRY_COMPARE(Sources(Stored()), QStringList{"kept"});
        {
            // The limit lasts as long as this block. Leaving it lets the file grow again, which
            // the translation "after" depends on.
            FileSizeLimit limit(1);
            QVERIFY(limit.isSet());
            Translate(QStringLiteral("lost one"), QStringLiteral("ضائع"));
            Translate(QStringLiteral("lost two"), QStringLiteral("ضائع أيضا"));
            // Two translations fail but one box is expected. The timeout covers the repeated
            // attempts made before a write is given up.
            QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, 15000);
            QVERIFY2(
                boxes.texts[0].contains(QLatin1String("Storing the translation in the history failed")) &&
                    boxes.texts[0].contains(QLatin1String("File too large")),
                qPrintable(boxes.texts[0]));
            // The box took the activation away; Ctrl+H is the main window's.
            m_form->activateWindow();
            QTRY_VERIFY(m_form->isActiveWindow());
            HistoryWindow* window = OpenHistory();
            QVERIFY(window);
            QTRY_COMPARE(Listed(window), QStringList{"kept"});
            QTest::mouseClick(Find<QPushButton>(window, "btnDelete"), Qt::LeftButton);
            // A failed deletion is reported separately, although a failed write has already been
            // told: the user asked for it and would otherwise think the entry gone.
            QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 2, 15000);
            QVERIFY2(boxes.texts[1].contains(QLatin1String("Deleting the entry from the history failed")),
                     qPrintable(boxes.texts[1]));
            QCOMPARE(Listed(window), QStringList{"kept"});
        }
        Translate(QStringLiteral("after"), QStringLiteral("بعد"));
        QTRY_COMPARE_WITH_TIMEOUT(Sources(Stored()), (QStringList{"after", "kept"}), 15000);
        // The same window is still open from the block above. Its list has to take up "after" by
        // itself, without a new search or a reopening.
        HistoryWindow* window = m_form->findChild<HistoryWindow*>(QStringLiteral("frmHistory"));
        QTRY_COMPARE(Listed(window), (QStringList{"after", "kept"}));
        QTest::mouseClick(Find<QPushButton>(window, "btnDelete"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(Sources(Stored()), QStringList{"kept"}, 15000);
        // Still the two boxes from the time of the limit: the writes that succeed afterwards add
        // none.
        QCOMPARE(boxes.texts.size(), 2);
    }
};

ZN_APPLICATION_TEST_MAIN(TestHistoryWindow)
#include "test_history_window.moc"
