#include "MainWindowFixture.h"
#include "mainwindow/LatinLetters.h"
#include "mainwindow/PaneSpelling.h"
#include "mainwindow/RichTextPane.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QToolButton>
#include <QtTest>

namespace {

// The longest time between two paints of a pane while a timer types into it.
class PaintGaps : public QObject {
public:
    // The filter sits on the viewport because a scroll area's contents are painted there, not on
    // the pane itself. Qt drops the filter when this object goes, so it may be a local variable
    // that dies before the window.
    explicit PaintGaps(QWidget* viewport) { viewport->installEventFilter(this); }
    // In milliseconds, and between paints only: paints at 0, 12 and 70 ms give gaps of 12 and 58,
    // so 58. With fewer than two paints it stays 0, which is why a test must look at the number of
    // paints too.
    qint64 longest = 0;
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            // The first paint only starts the clock, so the time before it does not count as a
            // gap. After that restart() returns the time since the last paint and begins the next
            // gap in one call.
            if (m_clock.isValid())
                longest = std::max(longest, m_clock.restart());
            else
                m_clock.start();
            ++paints;
        }
        // False passes the event on. True would swallow the paint that is being measured.
        return false;
    }

private:
    QElapsedTimer m_clock;
};

// The underlined words in the list's order, joined by spaces. A word underlined twice appears
// twice, and no underline gives an empty string, whether the text is correct or has not been
// checked yet.
QString Underlined(const PaneSpelling& spelling) {
    QStringList words;
    for (const QTextCursor& cursor : spelling.Underlined())
        words << cursor.selectedText();
    return words.join(QLatin1Char(' '));
}

// Repeats one paragraph with a misspelt English word and some Arabic. A paragraph is 89 UTF-16
// units with its line break, so the caller chooses the size by the number of paragraphs.
QString MiBOfText(int paragraphs) {
    QString text;
    const QString line = QStringLiteral("The translation of a long text is chekced while typing. "
                                        "الكتاب في المدرسة كبير وجميل جدا\n");
    text.reserve(paragraphs * line.size());
    for (int i = 0; i < paragraphs; ++i)
        text += line;
    return text;
}

} // namespace

// Qt Test runs the private slots as tests and feeds each one from the slot of the same name ending
// in _data. init and cleanup run around each data row, so rows share neither the directory nor the
// window.
class TestWritingAids : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void underlinesWordsOfBothLanguages_data();
    void underlinesWordsOfBothLanguages();
    void suggestionAppliedAndUndone();
    void keyboardOpensTheSuggestions_data();
    void keyboardOpensTheSuggestions();
    void addedWordKeptAcrossRestart();
    void ignoredForTheSession();
    void missingDictionaryLeavesItsLanguage();
    void spellingOff();
    void spellingModuleMissing_data();
    void spellingModuleMissing();
    void typingKeepsPainting_data();
    void typingKeepsPainting();
    void vowelMarksToggle();
    void vowelMarksStateRemembered();
    void latinLetters_data();
    void latinLetters();
    void latinLettersUnderTheResult();

private:
    void Start(const QByteArray& settings = QByteArray(), bool keepData = false);
    bool WaitChecked(const QString& underlined, int timeoutMs = 10000);
    QMenu* OpenMenuAt(const QString& word);

    // Declared before m_form, so that the window is destroyed first and its directory after it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TfrmMain> m_form;
    // This pointer and the two below it are borrowed from the window in m_form. They dangle once
    // that window is reset, until they are looked up again in the next one.
    RichTextPane* m_source = nullptr;
    RichTextPane* m_result = nullptr;
    PaneSpelling* m_spelling = nullptr;
};

void TestWritingAids::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    // A test that points DICPATH at its own folder leaves it set when it ends. Clearing it here
    // works even after a failed check, which leaves the test function early.
    qunsetenv("DICPATH");
}

// A test may end with its menu still open, either after a failed check or because it does not
// close it, as in keyboardOpensTheSuggestions. The window goes next, while m_dir still holds its
// ini file.
void TestWritingAids::cleanup() {
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    m_form.reset();
}

// Opens the window, or opens it again. Empty settings leave an existing ini file as the last
// window saved it, and this is what makes a second call a restart; settings that are not empty
// replace the file.
void TestWritingAids::Start(const QByteArray& settings, bool keepData) {
    const QString ini = m_dir->filePath(QStringLiteral("Zarnovel.ini"));
    if (!QFileInfo::exists(ini) || !settings.isEmpty())
        QVERIFY(WriteFile(ini, settings));
    // The old window must be gone before the new one is made. The assignment alone would build the
    // new window first, and two would be open over the same ini file.
    m_form.reset();
    m_form = keepData ? ShowMainWindowOverData(ini) : ShowMainWindow(ini);
    m_source = Find<RichTextPane>(m_form.get(), "E1");
    m_result = Find<RichTextPane>(m_form.get(), "e2");
    m_spelling = m_source->findChild<PaneSpelling*>();
    QVERIFY(m_spelling);
}

// Polls until the underlined words match, letting the event loop run between looks so that results
// can arrive. An empty expectation is also met by a pane not checked yet, so the tests use it only
// after a word was seen underlined. On a time-out both strings go to the log.
bool TestWritingAids::WaitChecked(const QString& underlined, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (Underlined(*m_spelling) == underlined)
            return true;
        QTest::qWait(10);
    }
    qWarning() << "underlined:" << Underlined(*m_spelling) << "expected:" << underlined;
    return false;
}

// A right click's menu over the middle of the underlined word.
QMenu* TestWritingAids::OpenMenuAt(const QString& word) {
    for (const QTextCursor& cursor : m_spelling->Underlined()) {
        if (cursor.selectedText() != word)
            continue;
        QTextCursor middle(cursor);
        // For "recieve" in "We recieve letters." the selection runs from 3 to 10, so the cursor
        // goes to (3 + 10) / 2 = 6, well inside the word.
        middle.setPosition((cursor.selectionStart() + cursor.selectionEnd()) / 2);
        // cursorRect answers in the viewport's coordinates, while the menu is asked for in those
        // of the pane, hence the mapping.
        const QPoint at = m_source->viewport()->mapTo(m_source, m_source->cursorRect(middle).center());
        if (!m_source->ShowContextMenu(at.x(), at.y()))
            return nullptr;
        // Null when the active popup is no QMenu, or there is none. Callers check the pointer
        // before they use it.
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }
    return nullptr;
}

void TestWritingAids::underlinesWordsOfBothLanguages_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("underlined");
    const QByteArray british = "[Writing]\nBritishSpelling=1\n";
    QTest::newRow("English") << QByteArray() << QStringLiteral("The hosue is red.")
                             << QStringLiteral("hosue");
    // This row and the next use the same text; only the setting differs, and with it the one of
    // the two spellings that is underlined.
    QTest::newRow("US") << QByteArray() << QStringLiteral("colour color") << QStringLiteral("colour");
    QTest::newRow("British") << british << QStringLiteral("colour color") << QStringLiteral("color");
    // The correct words carry vowel marks or a joined preposition and article, and must not be
    // underlined. Only the word with a doubled letter is wrong.
    QTest::newRow("Arabic, proclitics, marks")
        << QByteArray() << QStringLiteral("وَالْكِتَابُ بالمدرسة للبيت كتتاب") << QStringLiteral("كتتاب");
    // The expected words stand in text order, not grouped by language: the first and the third of
    // four.
    QTest::newRow("mixed, each in its language")
        << QByteArray() << QStringLiteral("wrold كتاب الكتتاب world") << QStringLiteral("wrold الكتتاب");
}

void TestWritingAids::underlinesWordsOfBothLanguages() {
    QFETCH(QByteArray, settings);
    QFETCH(QString, text);
    QFETCH(QString, underlined);
    Start(settings);
    m_source->SetBodyText(text);
    QVERIFY(WaitChecked(underlined));
    const QList<QTextCursor> cursors = m_spelling->Underlined();
    QVERIFY(!cursors.isEmpty());
    // The underline is an extra selection, painted over the document without being part of it, so
    // it changes neither the text nor the undo history.
    const QTextEdit::ExtraSelection shown = m_source->extraSelections().constFirst();
    QCOMPARE(shown.format.underlineStyle(), QTextCharFormat::WaveUnderline);
    QCOMPARE(shown.format.underlineColor(), QColor(Qt::red));
}

void TestWritingAids::suggestionAppliedAndUndone() {
    Start();
    m_source->SetBodyText(QStringLiteral("We recieve letters."));
    QVERIFY(WaitChecked(QStringLiteral("recieve")));
    QMenu* menu = OpenMenuAt(QStringLiteral("recieve"));
    QVERIFY(menu);
    QAction* receive = nullptr;
    // The suggestions share one object name, so the text picks the right one. Its place in the
    // menu does not matter to the test.
    for (QAction* item : menu->actions())
        if (item->objectName() == QLatin1String("miSpellSuggestion") &&
            item->text() == QLatin1String("receive"))
            receive = item;
    QVERIFY(receive);
    // trigger() runs the action without a click, so the menu does not close by itself and is
    // closed by hand.
    receive->trigger();
    menu->close();
    QCOMPARE(m_source->GetBodyText(), QStringLiteral("We receive letters."));
    QVERIFY(WaitChecked(QString()));
    // One undo must bring back the whole misspelt word, so the replacement has to be a single undo
    // step. The underline has to return as well, which shows that an undo leads to a new check.
    m_source->undo();
    QCOMPARE(m_source->GetBodyText(), QStringLiteral("We recieve letters."));
    QVERIFY(WaitChecked(QStringLiteral("recieve")));
    m_source->redo();
    QCOMPARE(m_source->GetBodyText(), QStringLiteral("We receive letters."));
}

void TestWritingAids::keyboardOpensTheSuggestions_data() {
    QTest::addColumn<bool>("menuKey");
    QTest::addColumn<int>("caret");
    // The word covers positions 3 to 10. Caret 5 is inside it; caret 10 stands after its last
    // letter and before the space, and must still count as being at the word.
    QTest::newRow("menu key, inside the word") << true << 5;
    QTest::newRow("Shift+F10, right after the word") << false << 10;
}

// Without a mouse: the menu opens for the word at the text cursor, wherever the pointer is.
void TestWritingAids::keyboardOpensTheSuggestions() {
    QFETCH(bool, menuKey);
    QFETCH(int, caret);
    Start();
    m_source->SetBodyText(QStringLiteral("We recieve letters."));
    QVERIFY(WaitChecked(QStringLiteral("recieve")));
    m_source->setFocus();
    QTextCursor cursor = m_source->textCursor();
    cursor.setPosition(caret);
    m_source->setTextCursor(cursor);
    // The far corner, away from the one short line of text. A menu that went by the pointer would
    // find no misspelt word there and offer no suggestion.
    const QPoint pointer = m_source->viewport()->rect().bottomRight();
    if (menuKey) {
        // What the window system sends for the menu key, at the pointer.
        QContextMenuEvent event(QContextMenuEvent::Keyboard, pointer,
                                m_source->viewport()->mapToGlobal(pointer));
        QCoreApplication::sendEvent(m_source->viewport(), &event);
    } else {
        // Goes to the pane, which has the focus, and not to the viewport as the event above does.
        QTest::keyClick(m_source, Qt::Key_F10, Qt::ShiftModifier);
    }
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QStringList suggestions;
    for (QAction* item : menu->actions())
        if (item->objectName() == QLatin1String("miSpellSuggestion"))
            suggestions << item->text();
    QVERIFY2(suggestions.contains(QStringLiteral("receive")), qPrintable(suggestions.join(u',')));
    // Opening the menu must leave the text as it was; only choosing a suggestion may change it.
    QCOMPARE(m_source->GetBodyText(), QStringLiteral("We recieve letters."));
}

void TestWritingAids::addedWordKeptAcrossRestart() {
    Start();
    m_source->SetBodyText(QStringLiteral("Zarnovelish and زرنوفلي"));
    QVERIFY(WaitChecked(QStringLiteral("Zarnovelish زرنوفلي")));
    // Each word leaves the underlined ones as it is added: after the first the Arabic word
    // remains, after the second none does.
    for (const QString& word : {QStringLiteral("Zarnovelish"), QStringLiteral("زرنوفلي")}) {
        QMenu* menu = OpenMenuAt(word);
        QVERIFY(menu);
        QAction* add = menu->findChild<QAction*>(QStringLiteral("miSpellAdd"));
        QVERIFY(add);
        QCOMPARE(add->text(), QStringLiteral("Add to dictionary"));
        add->trigger();
        menu->close();
        QVERIFY(WaitChecked(word == QLatin1String("Zarnovelish") ? QStringLiteral("زرنوفلي") : QString()));
    }
    // Empty settings and kept data: the new window finds the ini file and the user's data as the
    // first one left them.
    Start(QByteArray(), true);
    // The third word is misspelt on purpose. Its underline proves that the check has run, so the
    // two added words are missing from the list because they are known.
    m_source->SetBodyText(QStringLiteral("Zarnovelish زرنوفلي Zarnovelishh"));
    QVERIFY(WaitChecked(QStringLiteral("Zarnovelishh")));
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Zarnovel/");
    QFile english(folder + QStringLiteral("words-en.txt"));
    QVERIFY(english.open(QIODevice::ReadOnly));
    // Compares the whole file, so it also shows that the Arabic word was not put among the English
    // ones.
    QCOMPARE(english.readAll(), QByteArray("Zarnovelish\n"));
}

void TestWritingAids::ignoredForTheSession() {
    Start();
    m_source->SetBodyText(QStringLiteral("Zarnovelish is Zarnovelish"));
    QVERIFY(WaitChecked(QStringLiteral("Zarnovelish Zarnovelish")));
    QMenu* menu = OpenMenuAt(QStringLiteral("Zarnovelish"));
    QVERIFY(menu);
    // The menu was opened on the first of two occurrences, yet the wait below expects neither to
    // stay underlined: the word is ignored, not the place.
    menu->findChild<QAction*>(QStringLiteral("miSpellIgnore"))->trigger();
    menu->close();
    QVERIFY(WaitChecked(QString()));
    // The data is kept here as in the test of added words, so the underline that returns shows
    // that ignoring a word is not stored.
    Start(QByteArray(), true);
    m_source->SetBodyText(QStringLiteral("Zarnovelish"));
    QVERIFY(WaitChecked(QStringLiteral("Zarnovelish")));
}

// A machine with the English dictionary alone: Arabic words are not checked, English ones are.
void TestWritingAids::missingDictionaryLeavesItsLanguage() {
    QTemporaryDir dictionaries;
    // Links the two files of one language into an empty folder, which leaves no Arabic dictionary
    // to be found there.
    for (const char* file : {"en_US.aff", "en_US.dic"})
        QVERIFY(QFile::link(QStringLiteral("/usr/share/hunspell/") + QLatin1String(file),
                            dictionaries.filePath(QLatin1String(file))));
    // Must be set before Start, since the window's spelling looks for its dictionaries by it.
    qputenv("DICPATH", QFile::encodeName(dictionaries.path()));
    Start();
    // Checks would also be false for Arabic before anything has loaded. Waiting for English first
    // makes the next line tell something.
    QTRY_VERIFY_WITH_TIMEOUT(m_spelling->Checks(SpellLanguage::English), 10000);
    QVERIFY(!m_spelling->Checks(SpellLanguage::Arabic));
    m_source->SetBodyText(QStringLiteral("wrold كتتاب"));
    QVERIFY(WaitChecked(QStringLiteral("wrold")));
}

void TestWritingAids::spellingOff() {
    Start("[Writing]\nSpelling=0\n");
    m_source->SetBodyText(QStringLiteral("wrold كتتاب"));
    // There is no event to wait for when nothing should happen, and WaitChecked with an empty
    // string would return at once. A fixed wait gives a wrong underline time to appear.
    QTest::qWait(500);
    QCOMPARE(Underlined(*m_spelling), QString());
    QVERIFY(!m_spelling->IsOn());
}

// The module folder without the spelling module, or with a file in its place that is none: the
// pane is not checked, and the status bar says which package to install.
void TestWritingAids::spellingModuleMissing_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("damaged") << QByteArray("not a module");
}

void TestWritingAids::spellingModuleMissing() {
    QFETCH(QByteArray, file);
    // Kept so that the tests that follow get the real module folder back.
    const QByteArray builtModules = qgetenv("ZN_MODULE_DIR");
    QTemporaryDir modules;
    // The other modules stay: the status bar tells one missing module at a time.
    const QDir built(QFile::decodeName(builtModules));
    for (const QString& name : built.entryList({QStringLiteral("*.so")}, QDir::Files))
        if (name != QLatin1String("spelling.so"))
            QVERIFY(QFile::copy(built.filePath(name), modules.filePath(name)));
    // The "missing" row has no bytes and leaves the file out; the "damaged" row puts plain text in
    // its place.
    if (!file.isEmpty())
        QVERIFY(WriteFile(modules.filePath(QStringLiteral("spelling.so")), file));
    qputenv("ZN_MODULE_DIR", QFile::encodeName(modules.path()));
    Start();
    // Restored right after Start and before the first check that could leave this function, so a
    // failure here does not carry over to other tests.
    qputenv("ZN_MODULE_DIR", builtModules);
    const QString reason = QStringLiteral(
        "Spelling is not checked: the spelling module cannot start (Debian package zarnovel).");
    // The failure is reported some time after the window shows, so it is waited for. The status
    // bar must then hold the same words.
    QTRY_COMPARE_WITH_TIMEOUT(m_spelling->Failure(), reason, 10000);
    QCOMPARE(Find<QStatusBar>(m_form.get(), "Bar")->currentMessage(), reason);
    m_source->SetBodyText(QStringLiteral("wrold كتتاب"));
    QTest::qWait(300);
    QCOMPARE(Underlined(*m_spelling), QString());
}

// Keys typed at full speed: into a 1 MiB text that is being checked, and at the start while the
// dictionaries load. The pane paints each key.
void TestWritingAids::typingKeepsPainting_data() {
    QTest::addColumn<bool>("largeText");
    QTest::addColumn<QString>("keys");
    QTest::newRow("1 MiB text") << true << QStringLiteral("wrold ");
    QTest::newRow("first second, Arabic") << false << QStringLiteral("كتاب ");
}

void TestWritingAids::typingKeepsPainting() {
    QFETCH(bool, largeText);
    QFETCH(QString, keys);
    const QString ini = m_dir->filePath(QStringLiteral("Zarnovel.ini"));
    QVERIFY(WriteFile(ini, QByteArray()));
    QString text;
    // A QString takes two bytes a character and a paragraph has about 90 of them: 1048576 / 2 / 90
    // gives 5825 paragraphs, just under 1 MiB.
    if (largeText)
        text = MiBOfText(1024 * 1024 / 2 / 90);
    m_form = ShowMainWindow(ini);
    m_source = Find<RichTextPane>(m_form.get(), "E1");
    m_spelling = m_source->findChild<PaneSpelling*>();
    // With the large text the keys wait for one checked signal. The other row goes straight on, so
    // that its keys fall into the time just after the window opens.
    if (largeText) {
        m_source->SetBodyText(text);
        QSignalSpy checked(m_spelling, &PaneSpelling::checked);
        QVERIFY(checked.wait(10000));
    }
    m_source->setFocus();
    // Typing at the very start moves the whole text behind the caret with each key.
    m_source->moveCursor(QTextCursor::Start);
    PaintGaps gaps(m_source->viewport());
    QElapsedTimer clock;
    clock.start();
    qint64 longestKey = 0;
    // Made after the first wait, so it counts only the checks reported from here on.
    QSignalSpy checked(m_spelling, &PaneSpelling::checked);
    // Bounded by time and not by a number of keys, so a slow machine types less instead of running
    // longer.
    for (int typed = 0; clock.elapsed() < 1000; ++typed) {
        QElapsedTimer key;
        key.start();
        // The letter travels as the event's text, so Arabic needs no key code. The index wraps
        // around: with the six characters of "wrold ", key number 7 takes index 1, an "r".
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, keys.mid(typed % keys.size(), 1));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier,
                          keys.mid(typed % keys.size(), 1));
        QApplication::sendEvent(m_source, &press);
        QApplication::sendEvent(m_source, &release);
        // Runs inside the measured time, so pending work that a key leaves in the event loop
        // counts towards that key.
        QCoreApplication::processEvents();
        longestKey = std::max(longestKey, key.elapsed());
        QTest::qWait(5);
    }
    // Guards the next check: a pane that hardly painted could show a longest gap of 0 and pass.
    QVERIFY2(gaps.paints > 50, qPrintable(QString::number(gaps.paints)));
    QVERIFY2(gaps.longest <= 50, qPrintable(QStringLiteral("paint gap %1 ms").arg(gaps.longest)));
    QVERIFY2(longestKey <= 50, qPrintable(QStringLiteral("key took %1 ms").arg(longestKey)));
    // The signal may have come during the typing already. wait() alone would then ask for one
    // more.
    QVERIFY(checked.count() > 0 || checked.wait(5000));
}

void TestWritingAids::vowelMarksToggle() {
    Start();
    auto* toggle = Find<QToolButton>(m_form.get(), "btnVowelMarks");
    QVERIFY(toggle->isChecked());
    const QString vocalised = QStringLiteral("كِتَابٌ جَمِيلٌ جِدًّا، هٰذَا");
    const QString bare = QStringLiteral("كتاب جميل جدا، هذا");
    StandInWebService().enqueueTranslation(vocalised);
    m_source->SetBodyText(QStringLiteral("a very nice book, this"));
    Find<QPushButton>(m_form.get(), "btnTranslate")->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_result->GetBodyText(), vocalised, 10000);
    toggle->click();
    QVERIFY(!toggle->isChecked());
    // No wait here: the marks must be gone as soon as the click returns. Copying and saving then
    // have to give the text as shown.
    QCOMPARE(m_result->GetBodyText(), bare);
    Find<QToolButton>(m_form.get(), "btnCopy2")->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), bare);
    const QString saved = m_dir->filePath(QStringLiteral("result.html"));
    // Replaces the file dialog by a function that returns the path at once, so that no modal
    // dialog stops the test.
    m_result->setSaveDialog([saved](QWidget*, const QString&) { return saved; });
    Find<QToolButton>(m_form.get(), "btnSave2")->click();
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(file.readAll());
    QVERIFY(html.contains(bare));
    // Kasra, dammatan and the superscript alif, each of which occurs in the vocalised text. The
    // file must not carry them anywhere, not just have the bare text in one place.
    QVERIFY(!html.contains(QChar(0x0650)) && !html.contains(QChar(0x064C)) && !html.contains(QChar(0x0670)));
    // The full text returns without a second translation, so the marks were only hidden and not
    // dropped.
    toggle->click();
    QCOMPARE(m_result->GetBodyText(), vocalised);
    Find<QToolButton>(m_form.get(), "btnCopy2")->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), vocalised);
}

// Hidden marks stay hidden at the next start, and a translation then shows without them; the
// history keeps it as it came.
void TestWritingAids::vowelMarksStateRemembered() {
    Start("[General]\nAutoCopy=1\n");
    Find<QToolButton>(m_form.get(), "btnVowelMarks")->click();
    QFile ini(m_dir->filePath(QStringLiteral("Zarnovel.ini")));
    // Read while the first window is still open, so the state must be written at the click and not
    // at the close.
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QVERIFY(ini.readAll().contains("VowelMarks=0"));
    // Keeps the ini file, and with it both AutoCopy=1 and the hidden marks. The clipboard is
    // therefore filled below without a click on the copy button.
    Start(QByteArray(), true);
    QVERIFY(!Find<QToolButton>(m_form.get(), "btnVowelMarks")->isChecked());
    const QString vocalised = QStringLiteral("مَرْحَبًا");
    StandInWebService().enqueueTranslation(vocalised);
    m_source->SetBodyText(QStringLiteral("hello"));
    Find<QPushButton>(m_form.get(), "btnTranslate")->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_result->GetBodyText(), QStringLiteral("مرحبا"), 10000);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("مرحبا"));
    // This window has not shown the marks so far, yet the click must bring them up.
    Find<QToolButton>(m_form.get(), "btnVowelMarks")->click();
    QCOMPARE(m_result->GetBodyText(), vocalised);
}

void TestWritingAids::latinLetters_data() {
    QTest::addColumn<QString>("arabic");
    QTest::addColumn<QString>("latin");
    // ICU marks an alif that carries no long vowel with a dot below (ạ).
    QTest::newRow("vocalised") << QStringLiteral("كِتَابٌ") << QStringLiteral("kitābuⁿ");
    // The same word as above without marks: no short vowels can be given, and the alif, with no
    // fatha before it, becomes ạ instead of lengthening an a.
    QTest::newRow("unvocalised") << QStringLiteral("كتاب") << QStringLiteral("ktạb");
    QTest::newRow("article, sukun") << QStringLiteral("اَلْبَيْتُ") << QStringLiteral("ạalbaytu");
    QTest::newRow("article, unvocalised") << QStringLiteral("البيت") << QStringLiteral("ạlbyt");
    // The doubled consonant comes out first and its vowel after both letters: "rri" here, "rra" in
    // the next row.
    QTest::newRow("shadda, then kasra") << QStringLiteral("مُدَرِّسَة") << QStringLiteral("mudarrisaẗ");
    QTest::newRow("shadda, then fatha") << QStringLiteral("مُدَرَّس") << QStringLiteral("mudarras");
    QTest::newRow("tanwin with alif") << QStringLiteral("شُكْرًا") << QStringLiteral("sẖukraⁿạ");
}

void TestWritingAids::latinLetters() {
    QFETCH(QString, arabic);
    QFETCH(QString, latin);
    const LatinLetters letters;
    // Checked first, so that a converter that could not be set up is reported as such and not as a
    // wrong transliteration.
    QVERIFY(letters.IsValid());
    QCOMPARE(letters.Of(arabic), latin);
}

void TestWritingAids::latinLettersUnderTheResult() {
    Start("[Writing]\nLatinLetters=1\n");
    auto* line = Find<LatinLettersStrip>(m_form.get(), "labLatinLetters");
    QVERIFY(line->isVisible());
    QVERIFY(line->text().contains(QStringLiteral("approximate")));
    QVERIFY(line->geometry().top() >= m_result->viewport()->geometry().bottom());
    m_source->SetBodyText(QStringLiteral("كِتَابٌ"));
    // No translation has been asked for yet: Arabic in the source pane is enough to fill the
    // strip.
    QTRY_COMPARE_WITH_TIMEOUT(line->Latin(), QStringLiteral("kitābuⁿ"), 5000);
    StandInWebService().enqueueTranslation(QStringLiteral("بيت"));
    m_source->SetBodyText(QStringLiteral("house"));
    Find<QPushButton>(m_form.get(), "btnTranslate")->click();
    QTRY_COMPARE_WITH_TIMEOUT(m_result->GetBodyText(), QStringLiteral("بيت"), 10000);
    // With English in the source the strip must turn to the Arabic result.
    QTRY_COMPARE_WITH_TIMEOUT(line->Latin(), QStringLiteral("byt"), 5000);
}

ZN_APPLICATION_TEST_MAIN(TestWritingAids)
#include "test_writing_aids.moc"
