/*
 * Exercises the spelling module against the machine's installed dictionaries, from single words to
 * personal word lists whose write fails or meets a lock. Checkers come from Open, which gets the
 * module from LoadModule, and Flagged turns the reported ranges back into words to compare. Table
 * tests share two checkers made on first use; tests that ignore or add words open their own, so
 * that nothing carries over. The binary also plays two child roles, which main picks by the first
 * argument: a test starts its own executable again to get a second process that adds words or
 * holds the lock.
 */
#include "core/ModuleLoader.h"
#include "spelling/SpellChecker.h"
#include "spelling/SpellDictionaries.h"
#include "support/ChildProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

namespace {

// main compares these, together with the exact argument count, before QtTest sees the command
// line.
const char AddWordsArgument[] = "--add-words";
const char HoldLockArgument[] = "--hold-lock";
// Used by the child that adds and by the test that counts. Being above 26, it takes ChildWord past
// one alphabet.
constexpr int WordsPerProcess = 40;

SpellModule* LoadModule() {
    // Built on the first call, which must come after QCoreApplication exists because
    // applicationDirPath needs it; later calls reuse the loader.
    static ModuleLoader loader(
        {QStringLiteral("spelling"),
         QStringLiteral("zarnovel"),
         {{QStringLiteral("libhunspell-1.7.so.0"), QStringLiteral("libhunspell-1.7-0")}}},
        ModuleLoader::Folders(QCoreApplication::applicationDirPath()));
    return loader.Load<SpellModule>();
}

// Null when the module does not load. Each call gives a checker of its own, so a second call with
// the same folder stands for a restart of the program.
std::unique_ptr<SpellChecker> Open(const QString& personalFolder, bool british = false,
                                   const QStringList& folders = SpellDictionaries::DefaultFolders()) {
    SpellModule* module = LoadModule();
    return module ? module->Open({folders, british, personalFolder}) : nullptr;
}

QStringList Flagged(SpellChecker& checker, const QString& text) {
    QStringList words;
    // Words keep the order of the ranges, and a word flagged twice is listed twice, so comparisons
    // are exact.
    for (const SpellRange& range : checker.Misspelled(text))
        words << text.mid(range.start, range.length);
    return words;
}

// A folder that holds only the named dictionaries, as a machine with only their packages has.
bool LinkDictionaries(const QString& folder, const QStringList& names) {
    // No names leave the folder empty and still succeed; the "none" row relies on that.
    for (const QString& name : names) {
        const QString base = SpellDictionaries::Find(SpellDictionaries::DefaultFolders(), name);
        // Hunspell needs both files of a dictionary: the affix rules and the word list.
        for (const char* suffix : {".aff", ".dic"})
            if (base.isEmpty() || !QFile::link(base + QLatin1String(suffix),
                                               QDir(folder).filePath(name + QLatin1String(suffix))))
                return false;
    }
    return true;
}

// Letter and number together differ for each i: with "first", 0 gives "firstax" (the 1 becomes x),
// 26 gives "firsta2" and 27 gives "firstb2".
QString ChildWord(const QString& prefix, int i) {
    return prefix + QString(QChar(u'a' + i % 26)) +
           QString::number(i / 26 + 1).replace(QLatin1Char('1'), QLatin1String("x"));
}

// The child of twoProcessesAddAtOnce: adds its words one by one through its own checker.
int AddWordsChild(const QString& folder, const QString& prefix) {
    const std::unique_ptr<SpellChecker> checker = Open(folder);
    // 3 means no checker and 4 a failed add; the parent expects 0, and stderr carries the cause.
    if (!checker)
        return 3;
    // One add per word makes many separate updates of the list, so that those of the two processes
    // can interleave.
    for (int i = 0; i < WordsPerProcess; ++i) {
        // The result holds a failure or nothing, so a true condition means the word was not added.
        if (const auto failure = checker->AddToDictionary(ChildWord(prefix, i))) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(failure->path), qPrintable(failure->cause));
            return 4;
        }
    }
    return 0;
}

} // namespace

// QtTest runs the private slots in the order declared, initTestCase first, and calls a slot once
// for each row of its _data partner. Q_OBJECT in a .cpp file is why the .moc is included at the
// end.
class TestSpellChecker : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void words_data();
    void words();
    void rangesOfMixedText();
    void suggestions_data();
    void suggestions();
    void ignoreLastsForTheChecker();
    void addedWordKeptAcrossRestart();
    void twoProcessesAddAtOnce();
    void failedWriteKeepsTheList();
    void listLockedByAnotherProcess();
    void missingDictionary_data();
    void missingDictionary();

private:
    // One checker for each English, made once: a load takes a while.
    SpellChecker& Shared(bool british);

    // No test adds a word here, so results do not depend on the order of the tests. Declared
    // before the checkers, it is removed after they are gone.
    QTemporaryDir m_personal;
    std::unique_ptr<SpellChecker> m_american;
    std::unique_ptr<SpellChecker> m_british;
};

SpellChecker& TestSpellChecker::Shared(bool british) {
    // A reference to the member itself, so that the checker made below stays for later calls.
    std::unique_ptr<SpellChecker>& checker = british ? m_british : m_american;
    if (!checker)
        checker = Open(m_personal.path(), british);
    return *checker;
}

// When this fails QtTest runs none of the tests, so they do not each repeat the same loading
// failure.
void TestSpellChecker::initTestCase() {
    QVERIFY(LoadModule());
    QVERIFY(m_personal.isValid());
    QVERIFY(Open(m_personal.path()));
}

// The words are checked one by one; "flagged" is whether the dictionary of their letters refuses it.
void TestSpellChecker::words_data() {
    // Column names and types must match the QFETCH lines in words().
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("british");
    QTest::addColumn<bool>("flagged");
    QTest::newRow("en: common word") << QStringLiteral("house") << false << false;
    QTest::newRow("en: typo") << QStringLiteral("recieve") << false << true;
    QTest::newRow("en: typo, British") << QStringLiteral("recieve") << true << true;
    QTest::newRow("en: US form in US") << QStringLiteral("color") << false << false;
    // The same word with both values of "british" shows that the flag changes the dictionary:
    // "colour" is refused in one and accepted in the other.
    QTest::newRow("en: British form in US") << QStringLiteral("colour") << false << true;
    QTest::newRow("en: British form in Britain") << QStringLiteral("colour") << true << false;
    QTest::newRow("en: US form in Britain") << QStringLiteral("center") << true << true;
    QTest::newRow("en: -ise in US") << QStringLiteral("realise") << false << true;
    QTest::newRow("en: capitalised") << QStringLiteral("House") << false << false;
    QTest::newRow("en: apostrophe") << QStringLiteral("don't") << false << false;
    // U+2019 has to count as the plain apostrophe of the row above, not as the end of a word.
    QTest::newRow("en: typographic apostrophe") << QStringLiteral("don\u2019t") << false << false;
    // No English word, yet not flagged: a word with a digit in it is left alone.
    QTest::newRow("en: with a digit") << QStringLiteral("xq7zt") << false << false;
    // The next rows put the one-letter words and the article directly before the noun, as Arabic
    // writes them; the whole must pass as one word.
    QTest::newRow("ar: bare noun") << QStringLiteral("كتاب") << false << false;
    QTest::newRow("ar: article") << QStringLiteral("الكتاب") << false << false;
    QTest::newRow("ar: wa + article") << QStringLiteral("والكتاب") << false << false;
    QTest::newRow("ar: bi + article") << QStringLiteral("بالكتاب") << false << false;
    // Not a plain joining: after li the article loses its alif, so ل and الكتاب give للكتاب.
    QTest::newRow("ar: li + article") << QStringLiteral("للكتاب") << false << false;
    QTest::newRow("ar: wa") << QStringLiteral("وكتاب") << false << false;
    QTest::newRow("ar: bi") << QStringLiteral("بكتاب") << false << false;
    QTest::newRow("ar: li") << QStringLiteral("لكتاب") << false << false;
    QTest::newRow("ar: wa + bi + article") << QStringLiteral("وبالمدرسة") << false << false;
    // Vowel marks are characters of their own in the text; the word must be judged as if they were
    // not there.
    QTest::newRow("ar: harakat and tanwin") << QStringLiteral("كِتَابٌ") << false << false;
    QTest::newRow("ar: fathatan alone") << QStringLiteral("كتابً") << false << false;
    QTest::newRow("ar: sukun, shadda") << QStringLiteral("وَالْكِتَابُ") << false << false;
    // The dagger alif is U+0670, apart from the block of the common marks (U+064B to U+0652).
    QTest::newRow("ar: dagger alif") << QStringLiteral("هٰذا") << false << false;
    // Tatweel (U+0640) only stretches the line between letters and is no part of the spelling.
    QTest::newRow("ar: tatweel") << QStringLiteral("كتـــاب") << false << false;
    QTest::newRow("ar: typo") << QStringLiteral("كتتاب") << false << true;
    // Marks must not hide the doubled letter, and the flagged range must still cover the word with
    // its marks.
    QTest::newRow("ar: typo with marks") << QStringLiteral("كَتْتَاب") << false << true;
    // Accepting a prefix must not excuse a wrong noun behind it.
    QTest::newRow("ar: typo after article") << QStringLiteral("الكتتاب") << false << true;
    QTest::newRow("ar: typo after wa") << QStringLiteral("وكتتاب") << false << true;
}

void TestSpellChecker::words() {
    QFETCH(QString, word);
    QFETCH(bool, british);
    QFETCH(bool, flagged);
    SpellChecker& checker = Shared(british);
    // Text without a dictionary is not flagged, so without this check the rows of correct words
    // would pass for nothing.
    QVERIFY(checker.Checks(SpellLanguage::English) && checker.Checks(SpellLanguage::Arabic));
    // The punctuation shows that ranges hold the word alone: "(recieve)." must give "recieve".
    const QString text = QStringLiteral("(") + word + QStringLiteral(").");
    QCOMPARE(Flagged(checker, text), flagged ? QStringList{word} : QStringList{});
}

// Positions are the text's own; letters of the other script end a word.
void TestSpellChecker::rangesOfMixedText() {
    SpellChecker* checker = &Shared(false);
    const QString text = QStringLiteral("The wrold كتتاب is 42 bigg\u2029والكتاب nxtكتتاب");
    const QList<SpellRange> ranges = checker->Misspelled(text);
    // Start and length count UTF-16 units: "The " puts "wrold" at 4, and the paragraph separator
    // at 26 counts as one. "nxt" at 35 and the Arabic letters at 38 touch, yet make two ranges.
    QCOMPARE(ranges, (QList<SpellRange>{{4, 5}, {10, 5}, {22, 4}, {35, 3}, {38, 5}}));
}

void TestSpellChecker::suggestions_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("british");
    QTest::addColumn<QString>("expected");
    QTest::newRow("en") << QStringLiteral("recieve") << false << QStringLiteral("receive");
    QTest::newRow("en: US") << QStringLiteral("colour") << false << QStringLiteral("color");
    QTest::newRow("en: British") << QStringLiteral("color") << true << QStringLiteral("colour");
    QTest::newRow("ar") << QStringLiteral("كتتاب") << false << QStringLiteral("كتاب");
}

void TestSpellChecker::suggestions() {
    QFETCH(QString, word);
    QFETCH(bool, british);
    QFETCH(QString, expected);
    // Only the presence of the expected word matters, as the number and order of suggestions
    // depend on the installed dictionary.
    const QStringList suggestions = Shared(british).Suggestions(word);
    QVERIFY2(suggestions.contains(expected), qPrintable(suggestions.join(QLatin1Char(' '))));
}

void TestSpellChecker::ignoreLastsForTheChecker() {
    const std::unique_ptr<SpellChecker> checker = Open(m_personal.path());
    QVERIFY(checker);
    checker->Ignore(QStringLiteral("zarnovelish"));
    // Ignored with a kasra and looked up below without it: marks make no difference to what is
    // ignored.
    checker->Ignore(QStringLiteral("كِتتاب"));
    QCOMPARE(Flagged(*checker, QStringLiteral("zarnovelish كتتاب kitabb")),
             QStringList{QStringLiteral("kitabb")});
    // Same folder, new checker: both words are flagged again, so ignoring left nothing behind that
    // a restart reads.
    const std::unique_ptr<SpellChecker> next = Open(m_personal.path());
    QCOMPARE(Flagged(*next, QStringLiteral("zarnovelish كتتاب")),
             (QStringList{QStringLiteral("zarnovelish"), QStringLiteral("كتتاب")}));
}

// The word is added without its marks, in the list of its language, and a new checker (the next
// start) reads it.
void TestSpellChecker::addedWordKeptAcrossRestart() {
    QTemporaryDir folder;
    {
        // The inner scope ends this checker before the next one opens, so the words can pass
        // between them only through the folder.
        const std::unique_ptr<SpellChecker> checker = Open(folder.path());
        QVERIFY(checker);
        QVERIFY(!checker->AddToDictionary(QStringLiteral("Zarnovel")));
        QVERIFY(!checker->AddToDictionary(QStringLiteral("زَرنوفل")));
        QCOMPARE(Flagged(*checker, QStringLiteral("Zarnovel زرنوفل")), QStringList{});
    }
    const std::unique_ptr<SpellChecker> restarted = Open(folder.path());
    // The last word is the added one with its final letter doubled; it stays flagged, as adding a
    // word covers no near forms.
    QCOMPARE(Flagged(*restarted, QStringLiteral("Zarnovel زرنوفل زرنوفلل")),
             QStringList{QStringLiteral("زرنوفلل")});
    QFile english(QDir(folder.path()).filePath(QStringLiteral("words-en.txt")));
    QFile arabic(QDir(folder.path()).filePath(QStringLiteral("words-ar.txt")));
    QVERIFY(english.open(QIODevice::ReadOnly) && arabic.open(QIODevice::ReadOnly));
    // One word a line, with a newline after the last too; the capital is kept.
    QCOMPARE(english.readAll(), QByteArray("Zarnovel\n"));
    QCOMPARE(QString::fromUtf8(arabic.readAll()), QStringLiteral("زرنوفل\n"));
}

// Two programs add their words at the same time, each through its own checker.
void TestSpellChecker::twoProcessesAddAtOnce() {
    QTemporaryDir folder;
    QProcess first;
    QProcess second;
    // Both children start before either is waited for, so that their runs can overlap.
    first.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(AddWordsArgument), folder.path(), QStringLiteral("first")});
    second.start(QCoreApplication::applicationFilePath(),
                 {QString::fromLatin1(AddWordsArgument), folder.path(), QStringLiteral("second")});
    QVERIFY(first.waitForFinished(30000) && second.waitForFinished(30000));
    QCOMPARE(first.exitCode(), 0);
    QCOMPARE(second.exitCode(), 0);
    QFile list(QDir(folder.path()).filePath(QStringLiteral("words-en.txt")));
    QVERIFY(list.open(QIODevice::ReadOnly));
    const QStringList words = QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The exact count, 80, catches doubled words as well as lost ones, as when one process writes
    // back a list it read before the other's add.
    QCOMPARE(words.size(), 2 * WordsPerProcess);
    for (int i = 0; i < WordsPerProcess; ++i) {
        QVERIFY2(words.contains(ChildWord(QStringLiteral("first"), i)),
                 qPrintable(ChildWord(QStringLiteral("first"), i)));
        QVERIFY2(words.contains(ChildWord(QStringLiteral("second"), i)),
                 qPrintable(ChildWord(QStringLiteral("second"), i)));
    }
}

// The file grows past the limit in the middle of its write: the message says so and the list on
// disk is the one before.
void TestSpellChecker::failedWriteKeepsTheList() {
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("words-en.txt"));
    QByteArray before;
    for (int i = 0; i < 2000; ++i)
        before += "word" + QByteArray::number(i) + '\n';
    {
        // The scope closes the file, so that its buffered bytes are written before the child opens
        // the list.
        QFile list(path);
        QVERIFY(list.open(QIODevice::WriteOnly) && list.write(before) == before.size());
    }
    // The list has 16890 bytes and the limit is 16894, so the old words fit but "overflowing" and
    // its newline, 12 bytes, do not. The lambda runs in a forked child: only the lines it returns
    // come back.
    const QStringList outcome = RunUnderFileSizeLimit(before.size() + 4, [&] {
        const std::unique_ptr<SpellChecker> checker = Open(folder.path());
        if (!checker)
            return QStringList{QStringLiteral("no checker")};
        const auto failure = checker->AddToDictionary(QStringLiteral("overflowing"));
        return failure ? QStringList{QStringLiteral("failed"), failure->path, failure->cause}
                       : QStringList{QStringLiteral("added")};
    });
    // value() gives an empty string past the end, so a short report fails the comparison instead
    // of asserting.
    QCOMPARE(outcome.value(0), QStringLiteral("failed"));
    QCOMPARE(outcome.value(1), path);
    QVERIFY2(outcome.value(2).contains(QString::fromLocal8Bit(strerror(EFBIG))),
             qPrintable(outcome.value(2)));
    QFile list(path);
    QVERIFY(list.open(QIODevice::ReadOnly));
    QCOMPARE(list.readAll(), before);
    // No temporary file may stay beside the list after the failure.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("words-en.txt")});
}

// Another process holds the list's lock (as a second window in the middle of its write would):
// the word is not added and the list is not touched; once the lock is free, it is.
void TestSpellChecker::listLockedByAnotherProcess() {
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("words-en.txt"));
    QProcess holder;
    holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    holder.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(HoldLockArgument), path});
    // The holder prints only once it has the lock, so the add below cannot come before it.
    QVERIFY(holder.waitForReadyRead(10000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("locked"));
    const std::unique_ptr<SpellChecker> checker = Open(folder.path());
    QVERIFY(checker);
    const std::optional<SpellListFailure> failure = checker->AddToDictionary(QStringLiteral("Zarnovel"));
    QVERIFY(failure);
    QVERIFY(failure->busy);
    QCOMPARE(failure->path, path);
    // The list did not exist before, so a refused add must not create it either.
    QVERIFY(!QFileInfo::exists(path));
    // The refused word must not count in memory either, or the checker would differ from the disk.
    QCOMPARE(Flagged(*checker, QStringLiteral("Zarnovel")), QStringList{QStringLiteral("Zarnovel")});
    // End of input is the holder's signal to leave; its lock goes with it, and the same checker
    // can then add the word.
    holder.closeWriteChannel();
    QVERIFY(holder.waitForFinished(10000));
    QVERIFY(!checker->AddToDictionary(QStringLiteral("Zarnovel")));
    QCOMPARE(Flagged(*checker, QStringLiteral("Zarnovel")), QStringList{});
}

void TestSpellChecker::missingDictionary_data() {
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("flagged");
    // The text has one typo in each language, so the flagged words tell which dictionary is in
    // use.
    QTest::newRow("no Arabic") << QStringList{QStringLiteral("en_US")} << QStringLiteral("wrold كتتاب")
                               << QStringList{QStringLiteral("wrold")};
    QTest::newRow("no English") << QStringList{QStringLiteral("ar")} << QStringLiteral("wrold كتتاب")
                                << QStringList{QStringLiteral("كتتاب")};
    QTest::newRow("none") << QStringList{} << QStringLiteral("wrold كتتاب") << QStringList{};
}

void TestSpellChecker::missingDictionary() {
    QFETCH(QStringList, installed);
    QFETCH(QString, text);
    QFETCH(QStringList, flagged);
    QTemporaryDir dictionaries;
    QVERIFY(LinkDictionaries(dictionaries.path(), installed));
    // The linked folder replaces the default ones, so installed dictionaries cannot fill the gap.
    const std::unique_ptr<SpellChecker> checker = Open(m_personal.path(), false, {dictionaries.path()});
    // A checker must come back even when no dictionary is found at all.
    QVERIFY(checker);
    QCOMPARE(checker->Checks(SpellLanguage::English), installed.contains(QStringLiteral("en_US")));
    QCOMPARE(checker->Checks(SpellLanguage::Arabic), installed.contains(QStringLiteral("ar")));
    QCOMPARE(Flagged(*checker, text), flagged);
    QCOMPARE(checker->Suggestions(QStringLiteral("كتتاب")).isEmpty(),
             !installed.contains(QStringLiteral("ar")));
}

int main(int argc, char** argv) {
    // Needed by the child roles too, since loading the module asks for the application's folder.
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], AddWordsArgument) == 0)
        return AddWordsChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc == 3 && std::strcmp(argv[1], HoldLockArgument) == 0) {
        // The name must be the one the checker locks: the list's path with ".lock" added.
        QLockFile lock(QString::fromLocal8Bit(argv[2]) + QStringLiteral(".lock"));
        if (!lock.lock())
            return 3;
        std::printf("locked\n");
        // Output to a pipe is buffered; without the flush the parent would wait for "locked" until
        // its time ran out.
        std::fflush(stdout);
        // Input also ends when the parent dies, so the holder does not outlive it.
        while (std::getchar() != EOF) {
        }
        return 0;
    }
    TestSpellChecker test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_spell_checker.moc"
