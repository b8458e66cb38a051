/*
 * Tests reading and writing single values of an INI file through ProfileFile, down to the exact
 * bytes. Reading is lenient: names match in either case, blanks and one pair of quotes are
 * dropped, and a missing value gives the caller's default. Writing changes or adds only what the
 * new value needs and keeps all other bytes, or throws an AppException and leaves the file as it
 * was. Each data row gets its own folder from init(); put() fills the file, and contents() reads
 * it back without going through ProfileFile.
 */
#include "platform/AppException.h"
#include "platform/ProfileFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestProfileFile : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void readsValue_data();
    void readsValue();
    void cutsLongValue_data();
    void cutsLongValue();
    void readingMissingFileCreatesNothing();
    void writeChangesOneLine_data();
    void writeChangesOneLine();
    void writeCreatesFile();
    void writtenValueReadsBack();
    void readOnlyPlaceRefusesWrite_data();
    void readOnlyPlaceRefusesWrite();
    void folderInPlaceOfFile();

private:
    QString path(const QString& name = QStringLiteral("test.ini")) const { return m_dir->filePath(name); }
    void put(const QByteArray& bytes, const QString& name = QStringLiteral("test.ini")) const;
    // Gives the text <missing> when the file cannot be opened, so that an absent file and an empty
    // one compare differently.
    QByteArray contents(const QString& name = QStringLiteral("test.ini")) const;

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestProfileFile::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestProfileFile::cleanup() {
    // A test may have made the folder read-only, and its files could then not be deleted. The
    // rights must be restored before the reset, which removes the folder. QtTest calls cleanup()
    // after a failed test too.
    QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_dir.reset();
}

void TestProfileFile::put(const QByteArray& bytes, const QString& name) const {
    QFile file(path(name));
    // Opened without text mode, so the line ends reach the disk exactly as the test gives them.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray TestProfileFile::contents(const QString& name) const {
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void TestProfileFile::readsValue_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << QByteArray("[General]\nAutoPaste=1\n") << "General"
                           << "AutoPaste"
                           << "1";
    QTest::newRow("names in other case") << QByteArray("[general]\nautopaste=1\n") << "General"
                                         << "AutoPaste"
                                         << "1";
    // Blanks and tabs are dropped around the key and at both ends of the value, but the two blanks
    // inside it stay.
    QTest::newRow("blanks around key and value") << QByteArray("[S]\n \tK \t= \t v  a \t\n") << "S"
                                                 << "K"
                                                 << "v  a";
    // The outer blanks go first and then the quotes, so the blanks inside the quotes survive.
    // Quoting is the way to keep blanks at the ends of a value.
    QTest::newRow("double quotes") << QByteArray("[S]\nK= \"  x  \" \n") << "S"
                                   << "K"
                                   << "  x  ";
    QTest::newRow("single quotes") << QByteArray("[S]\nK='x'\n") << "S"
                                   << "K"
                                   << "x";
    QTest::newRow("only one pair of quotes") << QByteArray("[S]\nK=\"\"x\"\"\n") << "S"
                                             << "K"
                                             << "\"x\"";
    QTest::newRow("mismatched quotes stay") << QByteArray("[S]\nK=\"x'\n") << "S"
                                            << "K"
                                            << "\"x'";
    // A single character cannot be both the opening and the closing quote, so it is kept as the
    // value.
    QTest::newRow("lone quote stays") << QByteArray("[S]\nK=\"\n") << "S"
                                      << "K"
                                      << "\"";
    QTest::newRow("CR LF lines") << QByteArray("[S]\r\nK=v\r\n") << "S"
                                 << "K"
                                 << "v";
    QTest::newRow("no final line end") << QByteArray("[S]\nK=v") << "S"
                                       << "K"
                                       << "v";
    // Only the first equals sign separates the key from the value.
    QTest::newRow("equals sign in value") << QByteArray("[S]\nK=a=b\n") << "S"
                                          << "K"
                                          << "a=b";
    // A key that is present with nothing behind it gives an empty string; the default is for
    // absent keys only.
    QTest::newRow("empty value is not missing") << QByteArray("[S]\nK=\n") << "S"
                                                << "K"
                                                << "";
    QTest::newRow("first of two keys") << QByteArray("[S]\nK=1\nK=2\n") << "S"
                                       << "K"
                                       << "1";
    // The mark stands directly before the first header, which would not be recognised if the mark
    // were read as part of the line.
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[S]\nK=v\n") << "S"
                                     << "K"
                                     << "v";
    QTest::newRow("UTF-8 text") << QByteArray("[S]\nK=\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7\n") << "S"
                                << "K" << QString::fromUtf8("\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7");
    // The length is given because the data begins with a zero byte, where a plain C string would
    // end.
    QTest::newRow("binary bytes on other lines")
        << QByteArray("\x00\xFF[\x01\n[S]\nK=v\n\xC0\x00=\x80\n", 17) << "S"
        << "K"
        << "v";
    QTest::newRow("missing key") << QByteArray("[S]\nL=1\n") << "S"
                                 << "K"
                                 << "default";
    QTest::newRow("missing section") << QByteArray("[T]\nK=1\n") << "S"
                                     << "K"
                                     << "default";
    // The search ends at the next header, so a key of the same name further down does not count.
    QTest::newRow("key of the next section") << QByteArray("[S]\nL=1\n[T]\nK=1\n") << "S"
                                             << "K"
                                             << "default";
    QTest::newRow("comment is no key") << QByteArray("[S]\n;K=1\n") << "S"
                                       << "K"
                                       << "default";
    QTest::newRow("key before any section") << QByteArray("K=1\n[S]\n") << "S"
                                            << "K"
                                            << "default";
}

void TestProfileFile::readsValue() {
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    put(file);
    QCOMPARE(ProfileFile(path()).ReadString(section, key, QStringLiteral("default")), expected);
}

// A value is cut to 2047 UTF-16 units, and a character made of two units is never split.
void TestProfileFile::cutsLongValue_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // one surrogate pair
    QTest::newRow("3000 characters") << QString(3000, u'a') << QString(2047, u'a');
    // The value is 3002 characters long with its quotes. Were it cut first, the closing quote
    // would be lost and the opening one would stay in the result.
    QTest::newRow("quotes go before the cut") << "\"" + QString(3000, u'a') + "\"" << QString(2047, u'a');
    QTest::newRow("exactly 2047 characters") << QString(2047, u'b') << QString(2047, u'b');
    // The pair takes units 2047 and 2048, so the limit falls between its halves. The whole pair is
    // dropped and 2046 characters remain.
    QTest::newRow("surrogate pair across the cut")
        << QString(2046, u'a') + emoji + "zz" << QString(2046, u'a');
    // Here the pair takes units 2046 and 2047 and just fits, so only the two letters behind it are
    // cut.
    QTest::newRow("surrogate pair before the cut")
        << QString(2045, u'a') + emoji + "zz" << QString(2045, u'a') + emoji;
}

void TestProfileFile::cutsLongValue() {
    QFETCH(QString, value);
    QFETCH(QString, expected);
    put("[S]\nK=" + value.toUtf8() + "\n");
    QCOMPARE(ProfileFile(path()).ReadString("S", "K"), expected);
}

void TestProfileFile::readingMissingFileCreatesNothing() {
    const ProfileFile file(path());
    QCOMPARE(file.ReadString("S", "K", "d"), QStringLiteral("d"));
    QVERIFY(!QFile::exists(path()));
}

void TestProfileFile::writeChangesOneLine_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // Only the text behind the equals sign is replaced. The comment, the line ends and the blanks
    // of the other entry stay.
    QTest::newRow("replace, CR LF kept") << QByteArray("; c\r\n[S]\r\nK=old\r\nL = 2 \r\n") << "S"
                                         << "K"
                                         << "new" << QByteArray("; c\r\n[S]\r\nK=new\r\nL = 2 \r\n");
    // The names are found in either case but not rewritten: the indent, the small k and the blank
    // before the equals sign all remain.
    QTest::newRow("replace in other case, names kept") << QByteArray("[s]\n  k =old\n") << "S"
                                                       << "K"
                                                       << "new" << QByteArray("[s]\n  k =new\n");
    QTest::newRow("empty value keeps the key") << QByteArray("[S]\nK=1\n") << "S"
                                               << "K"
                                               << "" << QByteArray("[S]\nK=\n");
    // The new line goes directly behind A=1, not to the end of the section, so the blank line and
    // the comment stay in front of the next header.
    QTest::newRow("new key after the last key line") << QByteArray("[S]\nA=1\n\n; x\n[T]\nB=2\n") << "S"
                                                     << "K"
                                                     << "v" << QByteArray("[S]\nA=1\nK=v\n\n; x\n[T]\nB=2\n");
    // Without a key line to follow, the new key goes right below the header, ahead of the comment.
    QTest::newRow("new key in a section without keys") << QByteArray("[S]\n; note\n[T]\n") << "S"
                                                       << "K"
                                                       << "v" << QByteArray("[S]\nK=v\n; note\n[T]\n");
    // An added line takes the line end that the file already uses.
    QTest::newRow("new key, CR LF") << QByteArray("[S]\r\nA=1\r\n[T]\r\n") << "S"
                                    << "K"
                                    << "v" << QByteArray("[S]\r\nA=1\r\nK=v\r\n[T]\r\n");
    // The last line must be ended first, or the result would read A=1K=v. The added line gets a
    // line end of its own.
    QTest::newRow("new key, no final line end") << QByteArray("[S]\nA=1") << "S"
                                                << "K"
                                                << "v" << QByteArray("[S]\nA=1\nK=v\n");
    QTest::newRow("new section at the end, CR LF") << QByteArray("[S]\r\nA=1\r\n") << "N"
                                                   << "K"
                                                   << "v" << QByteArray("[S]\r\nA=1\r\n[N]\r\nK=v\r\n");
    QTest::newRow("new section, no final line end") << QByteArray("[S]\nA=1") << "N"
                                                    << "K"
                                                    << "v" << QByteArray("[S]\nA=1\n[N]\nK=v\n");
    // With no line to copy from, a plain LF is used.
    QTest::newRow("empty file") << QByteArray() << "S"
                                << "K"
                                << "v" << QByteArray("[S]\nK=v\n");
    // A line break inside a value would start a new line and could add a section or a key of its
    // own. CR LF counts as one break, so a, CR LF, [T], LF, L=9, CR, b becomes a [T] L=9 b on a
    // single line.
    QTest::newRow("line breaks in a value become blanks")
        << QByteArray("[S]\nK=1\n[T]\nL=2\n") << "S"
        << "K"
        << "a\r\n[T]\nL=9\rb" << QByteArray("[S]\nK=a [T] L=9 b\n[T]\nL=2\n");
    QTest::newRow("line break in a new key's value") << QByteArray("[S]\r\nA=1\r\n") << "S"
                                                     << "K"
                                                     << "x\n"
                                                     << QByteArray("[S]\r\nA=1\r\nK=x \r\n");
    // The file mixes both line ends. The changed line keeps its own CR LF although the header
    // above it ends in LF, and the bytes that are not valid UTF-8 pass through unchanged.
    QTest::newRow("odd bytes elsewhere untouched")
        << QByteArray("\xEF\xBB\xBFx\xFF\r\n[S]\nK=1\r\n\t[T] \n") << "S"
        << "K"
        << "2" << QByteArray("\xEF\xBB\xBFx\xFF\r\n[S]\nK=2\r\n\t[T] \n");
}

void TestProfileFile::writeChangesOneLine() {
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    put(before);
    ProfileFile(path()).WriteString(section, key, value);
    // Compares the whole file, so a stray change on another line fails as well.
    QCOMPARE(contents(), after);
}

void TestProfileFile::writeCreatesFile() {
    ProfileFile(path()).WriteString("General", "Direction", "1");
    QCOMPARE(contents(), QByteArray("[General]\nDirection=1\n"));
}

void TestProfileFile::writtenValueReadsBack() {
    const ProfileFile file(path());
    const QString arabic = QString::fromUtf8("\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A");
    file.WriteString("S", "K", arabic);
    file.WriteString("S", "L", "x");
    // Replaces the first value after another key was added behind it. The reads below must see the
    // latest text and leave L as it was.
    file.WriteString("S", "K", "a=b");
    QCOMPARE(file.ReadString("s", "k"), QStringLiteral("a=b"));
    QCOMPARE(file.ReadString("S", "L"), QStringLiteral("x"));
}

void TestProfileFile::readOnlyPlaceRefusesWrite_data() {
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("readOnlyFile");
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::newRow("read-only file") << true << true << false;
    QTest::newRow("read-only folder, existing file") << true << false << true;
    QTest::newRow("read-only folder, new file") << false << false << true;
}

// Root ignores permission bits; the write must still fail because a file or folder without any
// write bit counts as read-only.
void TestProfileFile::readOnlyPlaceRefusesWrite() {
    QFETCH(bool, existing);
    QFETCH(bool, readOnlyFile);
    QFETCH(bool, readOnlyFolder);
    const QByteArray before("[S]\r\nK=old\r\n");
    if (existing)
        put(before);
    // The owner keeps the right to read, because contents() has to open the file afterwards.
    if (readOnlyFile)
        QVERIFY(QFile::setPermissions(path(), QFile::ReadOwner | QFile::ReadGroup));
    // Read and search rights remain, so the folder can still be listed and its file opened; only
    // creating or replacing files in it is ruled out.
    if (readOnlyFolder)
        QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner));
    try {
        ProfileFile(path()).WriteString("S", "K", "new");
        QFAIL("the write did not fail");
    } catch (const AppException& error) {
        QCOMPARE(error.message(), "Unable to write to " + path());
    }
    QCOMPARE(contents(), existing ? before : QByteArray("<missing>"));
    // Hidden files are counted too, so a temporary file left behind by the failed write would be
    // noticed.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).size(), existing ? 1 : 0);
}

// Something that exists but cannot be opened as a file reads like a missing one, while a write
// must fail and leave the folder in place.
void TestProfileFile::folderInPlaceOfFile() {
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("test.ini")));
    const ProfileFile file(path());
    QCOMPARE(file.ReadString("S", "K", "d"), QStringLiteral("d"));
    try {
        file.WriteString("S", "K", "v");
        QFAIL("the write did not fail");
    } catch (const AppException& error) {
        QCOMPARE(error.message(), "Unable to write to " + path());
    }
    QVERIFY(QFileInfo(path()).isDir());
}

QTEST_GUILESS_MAIN(TestProfileFile)
#include "test_profile_file.moc"
