/*
 * Tests ProfileFile, which reads and writes single values in an INI file that people may also edit
 * by hand. Table rows put exact bytes into test.ini in a fresh temporary folder, make one read or
 * write, and compare the value or the whole file byte for byte. Further tests cover how a write
 * reaches the disk: by a replacement file where the folder may be written, in place where it may
 * not, and with the old content intact if it fails. Inode numbers tell these two ways apart. The
 * last test repeats the rules on thousands of generated files.
 */
#include "core/AppException.h"
#include "core/ProfileFile.h"
#include "support/ChildProcess.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace {

// Puts a byte-order mark in front, so the tests' UTF-16 files announce their byte order in their
// first two bytes.
QByteArray Utf16(const QString& text, QStringConverter::Encoding encoding) {
    QStringEncoder encoder(encoding, QStringEncoder::Flag::WriteBom);
    return encoder(text);
}

// Tells whether a path still names the same file after a write: the same number means written in
// place, another means replaced. stat() follows symbolic links, so a link gives its target's
// number. If the path cannot be looked up the result is 0.
ino_t Inode(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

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
    void writableFileInReadOnlyFolderIsWrittenInPlace();
    void writeReplacesFileInOneStep();
    void writeStringsIsWholeOrNothing_data();
    void writeStringsIsWholeOrNothing();
    void newFileStoppedPartWayIsNotLeft();
    void symbolicLinkIsWrittenThrough_data();
    void symbolicLinkIsWrittenThrough();
    void utf16FileStaysUtf16_data();
    void utf16FileStaysUtf16();
    void damagedUtf16FileIsRefused();
    void writeChangesOnlyWhatItWrites();

private:
    QString path(const QString& name = QStringLiteral("test.ini")) const { return m_dir->filePath(name); }
    void put(const QByteArray& bytes, const QString& name = QStringLiteral("test.ini")) const;
    QByteArray contents(const QString& name = QStringLiteral("test.ini")) const;

    // Made anew by init() and dropped by cleanup(), so path(), put() and contents() may be called
    // only between the two.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestProfileFile::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestProfileFile::cleanup() {
    // Some tests take the write permission from the folder. Without it the folder's files could
    // not be deleted, and the temporary folder would stay on disk.
    QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_dir.reset();
}

// Replaces the whole file, and closes it on return so that ProfileFile sees all the bytes. A
// failed check in here leaves only this helper: the failure is recorded, but the calling test goes
// on.
void TestProfileFile::put(const QByteArray& bytes, const QString& name) const {
    QFile file(path(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray TestProfileFile::contents(const QString& name) const {
    return ReadFile(path(name));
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
    // Blanks and tabs go at both ends of the key and of the value, while the two blanks between v
    // and a stay.
    QTest::newRow("blanks around key and value") << QByteArray("[S]\n \tK \t= \t v  a \t\n") << "S"
                                                 << "K"
                                                 << "v  a";
    // The order matters: first the blanks outside the quotes go, then the quotes, and the blanks
    // inside them are kept. Quoting is thus the way to store a value with blanks at its ends.
    QTest::newRow("double quotes") << QByteArray("[S]\nK= \"  x  \" \n") << "S"
                                   << "K"
                                   << "  x  ";
    QTest::newRow("single quotes") << QByteArray("[S]\nK='x'\n") << "S"
                                   << "K"
                                   << "x";
    // One pair is taken off and no more, so ""x"" becomes "x" with its inner quotes.
    QTest::newRow("only one pair of quotes") << QByteArray("[S]\nK=\"\"x\"\"\n") << "S"
                                             << "K"
                                             << "\"x\"";
    QTest::newRow("mismatched quotes stay") << QByteArray("[S]\nK=\"x'\n") << "S"
                                            << "K"
                                            << "\"x'";
    // A single quotation mark is both the first and the last character of the value, so comparing
    // the ends is not enough: a pair needs at least two characters.
    QTest::newRow("lone quote stays") << QByteArray("[S]\nK=\"\n") << "S"
                                      << "K"
                                      << "\"";
    QTest::newRow("CR LF lines") << QByteArray("[S]\r\nK=v\r\n") << "S"
                                 << "K"
                                 << "v";
    QTest::newRow("no final line end") << QByteArray("[S]\nK=v") << "S"
                                       << "K"
                                       << "v";
    // The line is split at its first equals sign; later ones belong to the value.
    QTest::newRow("equals sign in value") << QByteArray("[S]\nK=a=b\n") << "S"
                                          << "K"
                                          << "a=b";
    // The key is there, so the result is the empty text and not the caller's default.
    QTest::newRow("empty value is not missing") << QByteArray("[S]\nK=\n") << "S"
                                                << "K"
                                                << "";
    QTest::newRow("first of two keys") << QByteArray("[S]\nK=1\nK=2\n") << "S"
                                       << "K"
                                       << "1";
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[S]\nK=v\n") << "S"
                                     << "K"
                                     << "v";
    QTest::newRow("UTF-8 text") << QByteArray("[S]\nK=\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7\n") << "S"
                                << "K" << QString::fromUtf8("\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7");
    // The length is given because the bytes include NUL, at which a plain literal would end. The
    // 17 bytes stop after \x80, so the last line has no line end.
    QTest::newRow("binary bytes on other lines")
        << QByteArray("\x00\xFF[\x01\n[S]\nK=v\n\xC0\x00=\x80\n", 17) << "S"
        << "K"
        << "v";
    QTest::newRow("lone CR line ends") << QByteArray("[General]\rDirection=1\r") << "General"
                                       << "Direction"
                                       << "1";
    // Three kinds of line end in one file: CR LF after the head, a lone CR after A=1 and LF after
    // K=v. Each one ends its line.
    QTest::newRow("mixed line ends") << QByteArray("[S]\r\nA=1\rK=v\nL=2") << "S"
                                     << "K"
                                     << "v";
    // A line that begins with [ starts a section even if the closing bracket is missing, and the
    // rest of the line is its name.
    QTest::newRow("section head without ]")
        << QByteArray("[General]\nA=1\n[Connection\nNoProxy=0\n") << "Connection"
        << "NoProxy"
        << "0";
    // The counterpart of the row above: the unclosed head also ends the section before it, so
    // NoProxy is not found under General.
    QTest::newRow("no key of it in the section above")
        << QByteArray("[General]\nA=1\n[Connection\nNoProxy=0\n") << "General"
        << "NoProxy"
        << "default";
    QTest::newRow("UTF-16 LE file") << Utf16(u"[S]\r\nK=\u0643v\r\n"_qs, QStringConverter::Utf16LE) << "S"
                                    << "K" << QStringLiteral("\u0643v");
    QTest::newRow("UTF-16 BE file") << Utf16(u"[S]\nK=v\n"_qs, QStringConverter::Utf16BE) << "S"
                                    << "K"
                                    << "v";
    QTest::newRow("missing key") << QByteArray("[S]\nL=1\n") << "S"
                                 << "K"
                                 << "default";
    QTest::newRow("missing section") << QByteArray("[T]\nK=1\n") << "S"
                                     << "K"
                                     << "default";
    QTest::newRow("key of the next section") << QByteArray("[S]\nL=1\n[T]\nK=1\n") << "S"
                                             << "K"
                                             << "default";
    // The search stays within the first section of that name. Here [s] matches [S] by name but
    // comes second, so its key is not seen.
    QTest::newRow("key of a repeated section") << QByteArray("[S]\nL=1\n[T]\n[s]\nK=1\n") << "S"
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
    // The default differs from the expected values of the rows where the key exists, so a key that
    // was missed cannot pass for one that was read.
    QCOMPARE(ProfileFile(path()).ReadString(section, key, QStringLiteral("default")), expected);
}

// A value is cut to at most 2047 UTF-16 units, and a character made of two units is never split.
void TestProfileFile::cutsLongValue_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // one surrogate pair
    QTest::newRow("3000 characters") << QString(3000, u'a') << QString(2047, u'a');
    // The line holds 3002 characters. With the quotes off first, 3000 are left and 2047 of them
    // returned; cutting first would lose the closing quote and leave the opening one in the value.
    QTest::newRow("quotes go before the cut") << "\"" + QString(3000, u'a') + "\"" << QString(2047, u'a');
    QTest::newRow("exactly 2047 characters") << QString(2047, u'b') << QString(2047, u'b');
    // After 2046 letters the emoji takes units 2047 and 2048. Cutting at 2047 would leave half of
    // it, so the whole character goes and 2046 units remain.
    QTest::newRow("surrogate pair across the cut")
        << QString(2046, u'a') + emoji + "zz" << QString(2046, u'a');
    // Here the emoji takes units 2046 and 2047, so it just fits and stays.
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
    // The default comes back without an error, so a program can start without its settings file.
    QCOMPARE(file.ReadString("S", "K", "d"), QStringLiteral("d"));
    QVERIFY(!QFile::exists(path()));
}

void TestProfileFile::writeChangesOneLine_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // The changed line keeps its own line end, and the neighbours keep their odd blanks: L = 2 is
    // not tidied up.
    QTest::newRow("replace, CR LF kept") << QByteArray("; c\r\n[S]\r\nK=old\r\nL = 2 \r\n") << "S"
                                         << "K"
                                         << "new" << QByteArray("; c\r\n[S]\r\nK=new\r\nL = 2 \r\n");
    // What stands left of the value stays as typed, here the indent, the small k and the blank
    // before the equals sign. Only the text behind the sign is replaced.
    QTest::newRow("replace in other case, names kept") << QByteArray("[s]\n  k =old\n") << "S"
                                                       << "K"
                                                       << "new" << QByteArray("[s]\n  k =new\n");
    QTest::newRow("empty value keeps the key") << QByteArray("[S]\nK=1\n") << "S"
                                               << "K"
                                               << "" << QByteArray("[S]\nK=\n");
    // The new line goes right behind A=1, not to the end of the section, so the blank line and the
    // comment stay in front of [T], to which they may belong.
    QTest::newRow("new key after the last key line") << QByteArray("[S]\nA=1\n\n; x\n[T]\nB=2\n") << "S"
                                                     << "K"
                                                     << "v" << QByteArray("[S]\nA=1\nK=v\n\n; x\n[T]\nB=2\n");
    // With no key line to follow, the new key goes directly under the section head, before the
    // comment.
    QTest::newRow("new key in a section without keys") << QByteArray("[S]\n; note\n[T]\n") << "S"
                                                       << "K"
                                                       << "v" << QByteArray("[S]\nK=v\n; note\n[T]\n");
    QTest::newRow("new key, CR LF") << QByteArray("[S]\r\nA=1\r\n[T]\r\n") << "S"
                                    << "K"
                                    << "v" << QByteArray("[S]\r\nA=1\r\nK=v\r\n[T]\r\n");
    // The last line lacks a line end, so it gets one first; otherwise the result would be the
    // single line A=1K=v. The new line is ended too.
    QTest::newRow("new key, no final line end") << QByteArray("[S]\nA=1") << "S"
                                                << "K"
                                                << "v" << QByteArray("[S]\nA=1\nK=v\n");
    QTest::newRow("new section at the end, CR LF") << QByteArray("[S]\r\nA=1\r\n") << "N"
                                                   << "K"
                                                   << "v" << QByteArray("[S]\r\nA=1\r\n[N]\r\nK=v\r\n");
    QTest::newRow("new section, no final line end") << QByteArray("[S]\nA=1") << "N"
                                                    << "K"
                                                    << "v" << QByteArray("[S]\nA=1\n[N]\nK=v\n");
    // With no line in the file to copy the line end from, LF is used. A file that does not exist
    // yet gets the same, see writeCreatesFile.
    QTest::newRow("empty file") << QByteArray() << "S"
                                << "K"
                                << "v" << QByteArray("[S]\nK=v\n");
    // Written as it is, this value would open a section [T] with a key L of its own. Each line
    // break becomes one blank, and CR LF counts as one break, so the result is the single line K=a
    // [T] L=9 b.
    QTest::newRow("line breaks in a value become blanks")
        << QByteArray("[S]\nK=1\n[T]\nL=2\n") << "S"
        << "K"
        << "a\r\n[T]\nL=9\rb" << QByteArray("[S]\nK=a [T] L=9 b\n[T]\nL=2\n");
    // The break at the end turns into a blank too, which stays in the file although a later read
    // trims it off.
    QTest::newRow("line break in a new key's value") << QByteArray("[S]\r\nA=1\r\n") << "S"
                                                     << "K"
                                                     << "x\n"
                                                     << QByteArray("[S]\r\nA=1\r\nK=x \r\n");
    QTest::newRow("lone CR, replace") << QByteArray("[General]\rDirection=0\r") << "General"
                                      << "Direction"
                                      << "1" << QByteArray("[General]\rDirection=1\r");
    QTest::newRow("lone CR, new key") << QByteArray("[S]\rA=1\r[T]\r") << "S"
                                      << "K"
                                      << "v" << QByteArray("[S]\rA=1\rK=v\r[T]\r");
    // The line end is copied from the file even if it is a lone CR: it closes the last line, the
    // new head and the new key.
    QTest::newRow("lone CR, no final line end, new section") << QByteArray("[S]\rA=1") << "N"
                                                             << "K"
                                                             << "v" << QByteArray("[S]\rA=1\r[N]\rK=v\r");
    // The unclosed head is matched by its name as in reading, so no second Connection section is
    // added, and the head itself is not repaired.
    QTest::newRow("section head without ], new key")
        << QByteArray("[General]\nA=1\n[Connection\nNoProxy=1\n") << "Connection"
        << "Port"
        << "80" << QByteArray("[General]\nA=1\n[Connection\nNoProxy=1\nPort=80\n");
    QTest::newRow("section head without ], replace")
        << QByteArray("[General]\nA=1\n[Connection\nNoProxy=1\n") << "Connection"
        << "NoProxy"
        << "0" << QByteArray("[General]\nA=1\n[Connection\nNoProxy=0\n");
    // A byte-order mark at a line start is no part of the line's key, in reading as in writing.
    QTest::newRow("NUL bytes and a byte-order mark at a line start kept")
        << QByteArray("[S]\nA=\0x\n\xEF\xBB\xBFK=1\nK=2", 19) << "S"
        << "K"
        << "3" << QByteArray("[S]\nA=\0x\n\xEF\xBB\xBFK=3\nK=2", 19);
    // Bytes that are not valid UTF-8 must come through unchanged, which rules out decoding the
    // whole file to text and encoding it again. The line ends are mixed here, and K keeps its CR
    // LF although the head above it ends in LF.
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
    // Compares the complete file, so a change to any other line shows up as well.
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
    // One object makes three writes and then reads, so each step has to see what the step before
    // left on disk. The second write to K replaces the first, L stays, and names match in any
    // case.
    file.WriteString("S", "K", "a=b");
    QCOMPARE(file.ReadString("s", "k"), QStringLiteral("a=b"));
    QCOMPARE(file.ReadString("S", "L"), QStringLiteral("x"));
}

void TestProfileFile::readOnlyPlaceRefusesWrite_data() {
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("readOnlyFile");
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::newRow("read-only file") << true << true << false;
    // Nothing is there to be opened, so the write would have to create the file in a folder that
    // does not allow it.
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
    if (readOnlyFile)
        QVERIFY(QFile::setPermissions(path(), QFile::ReadOwner | QFile::ReadGroup));
    // Comes after put(), which needs a writable folder. The execute bit stays because without it
    // not even the path inside the folder could be looked up.
    if (readOnlyFolder)
        QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner));
    try {
        ProfileFile(path()).WriteString("S", "K", "new");
        QFAIL("the write did not fail");
    } catch (const AppException& error) {
        QCOMPARE(error.message(), "Unable to write to " + path());
    }
    // The old bytes are still there or, in the row without a file, ReadFile reports the path as
    // "<missing>".
    QCOMPARE(contents(), existing ? before : QByteArray("<missing>"));
    // Counts hidden files too, so a temporary file left by the refused write would be noticed.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).size(), existing ? 1 : 0);
}

void TestProfileFile::folderInPlaceOfFile() {
    // A folder takes the name of the settings file. Reading treats that like a missing file and
    // gives the default, while writing must fail and leave the folder alone.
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

// The folder has no write bit, which counts as read-only even for root (see above); the file
// itself may be written, so it is, where it lies.
void TestProfileFile::writableFileInReadOnlyFolderIsWrittenInPlace() {
    put("[S]\r\nK=old\r\nL=1\r\n");
    const ino_t before = Inode(path());
    QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner));
    // Both entries go into one write: K grows, so all the bytes after it move, and the new section
    // T is added at the end with the file's CR LF.
    ProfileFile(path()).WriteStrings({{"S", "K", "a much longer value than before"}, {"T", "M", "2"}});
    QCOMPARE(contents(), QByteArray("[S]\r\nK=a much longer value than before\r\nL=1\r\n[T]\r\nM=2\r\n"));
    // The same inode shows that the file itself was written, as no replacement could be created in
    // this folder.
    QCOMPARE(Inode(path()), before);
    // Now the content gets shorter. A file written in place has to be cut to its new length, or
    // the tail of the longer text would remain behind the last line.
    ProfileFile(path()).WriteString("S", "K", "");
    QCOMPARE(contents(), QByteArray("[S]\r\nK=\r\nL=1\r\n[T]\r\nM=2\r\n"));
}

// A reader that opened the file before the write sees the old file whole, one after it the new
// file whole; the file keeps its permissions and no temporary file stays behind.
void TestProfileFile::writeReplacesFileInOneStep() {
    put("[S]\nK=old\n");
    // The group's read bit is set on purpose: a replacement file that just kept the permissions it
    // was created with would be likely to differ from this.
    QVERIFY(QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    // Held open across the write, it keeps the old file alive under its inode. That gives the old
    // content to read afterwards, and it also means the new file cannot be given the same inode
    // number by chance.
    QFile earlier(path());
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    const ino_t before = Inode(path());
    ProfileFile(path()).WriteString("S", "K", "new");
    QVERIFY(Inode(path()) != before);
    QCOMPARE(earlier.readAll(), QByteArray("[S]\nK=old\n"));
    QCOMPARE(contents(), QByteArray("[S]\nK=new\n"));
    // The bits for the current user are masked out, since Qt reports them in addition to those of
    // the owner.
    QCOMPARE(QFileInfo(path()).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"test.ini"});
}

void TestProfileFile::writeStringsIsWholeOrNothing_data() {
    QTest::addColumn<bool>("inPlace");
    QTest::newRow("replacing write") << false;
    QTest::newRow("in-place write, the folder read-only") << true;
}

// The second write stops part-way at a file size limit, as on a full disk: the file stays byte
// for byte as it was, and the error says where and why.
void TestProfileFile::writeStringsIsWholeOrNothing() {
    QFETCH(bool, inPlace);
    put("[Connection]\nAddress=old.lan\nPort=3128\n[Other]\nKept=1\n");
    if (inPlace)
        QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner));
    // Address and Port are replaced where they stand. UserName is new and goes behind the last key
    // of Connection, not to the end of the file, where it would fall under [Other].
    const QList<ProfileFile::Entry> entries{{"Connection", "Address", "new.lan"},
                                            {"Connection", "Port", "8080"},
                                            {"Connection", "UserName", "u"}};
    ProfileFile(path()).WriteStrings(entries);
    QCOMPARE(contents(),
             QByteArray("[Connection]\nAddress=new.lan\nPort=8080\nUserName=u\n[Other]\nKept=1\n"));
    const QByteArray before = contents();
    const ino_t inode = Inode(path());
    // The file is 65 bytes long by now, so the limit is 105. The password of 4000 letters cannot
    // fit, yet the first bytes can be written, so the write fails half-way and not at its start.
    // Address, which would fit on its own, must not be changed either.
    const QStringList outcome = RunUnderFileSizeLimit(before.size() + 40, [this] {
        try {
            ProfileFile(path()).WriteStrings(
                {{"Connection", "Address", "third.lan"}, {"Connection", "Password", QString(4000, u'p')}});
            return QStringList{"written"};
        } catch (const AppException& error) {
            // The message names the file and the reason gives the system's text for the error.
            // Success would return "written" instead, which makes the comparison below fail.
            return QStringList{error.message(), error.reason()};
        }
    });
    QCOMPARE(outcome, QStringList({"Unable to write to " + path(), QString::fromLocal8Bit(strerror(EFBIG))}));
    QCOMPARE(contents(), before);
    // Holds for both rows: in place the file keeps its inode anyway, and a replacement that could
    // not be finished must not have taken the file's name.
    QCOMPARE(Inode(path()), inode);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"test.ini"});
}

// A new file that cannot be written whole is not there afterwards.
void TestProfileFile::newFileStoppedPartWayIsNotLeft() {
    // The whole file would be 29 bytes, 13 for the head and 16 for the key line, so 10 bytes end
    // the write within the head.
    const QStringList outcome = RunUnderFileSizeLimit(10, [this] {
        try {
            ProfileFile(path()).WriteString("Connection", "Address", "new.lan");
            return QStringList{"written"};
        } catch (const AppException& error) {
            return QStringList{error.message(), error.reason()};
        }
    });
    QCOMPARE(outcome, QStringList({"Unable to write to " + path(), QString::fromLocal8Bit(strerror(EFBIG))}));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestProfileFile::symbolicLinkIsWrittenThrough_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("targetFolderReadOnly");
    QTest::newRow("a link") << "../real/test.ini" << false;
    QTest::newRow("a link into a read-only folder") << "../real/test.ini" << true;
    // The link leads to second.ini, itself a link to the real file, so the write has to follow two
    // steps. A relative target counts from the folder of the link that holds it.
    QTest::newRow("a link to a link") << "second.ini" << true;
}

// The link stays a link; the file it points to gets the value, in place when its folder may not
// be written (the link's folder may).
void TestProfileFile::symbolicLinkIsWrittenThrough() {
    QFETCH(QString, link);
    QFETCH(bool, targetFolderReadOnly);
    const QString real = m_dir->filePath("real");
    const QString links = m_dir->filePath("links");
    QVERIFY(QDir().mkpath(real) && QDir().mkpath(links));
    put("[S]\nK=old\n", "real/test.ini");
    // Both links are made in each row, even where second.ini is not on the way, so the count of
    // two entries at the end fits all rows.
    QVERIFY(QFile::link("../real/test.ini", links + "/second.ini"));
    QVERIFY(QFile::link(link, links + "/test.ini"));
    const ino_t inode = Inode(real + "/test.ini");
    if (targetFolderReadOnly)
        QVERIFY(QFile::setPermissions(real, QFile::ReadOwner | QFile::ExeOwner));
    ProfileFile(links + "/test.ini").WriteString("S", "K", "new");
    // Put back before the checks, since a failing one leaves the test at once, and cleanup()
    // restores only the top folder, not this one.
    QVERIFY(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Looks at the link itself, one step deep: for the link to a link the expected target is
    // second.ini and not the real file.
    QCOMPARE(QFileInfo(links + "/test.ini").symLinkTarget(),
             QFileInfo(links + "/" + link).absoluteFilePath());
    QCOMPARE(contents("real/test.ini"), QByteArray("[S]\nK=new\n"));
    if (targetFolderReadOnly)
        QCOMPARE(Inode(real + "/test.ini"), inode);
    // No temporary file is left beside the target. The next check says the same for the links'
    // folder, where the flag for system entries makes broken links count as well.
    QCOMPARE(QDir(real).entryList(QDir::Files | QDir::Hidden), QStringList{"test.ini"});
    QCOMPARE(QDir(links).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
}

void TestProfileFile::utf16FileStaysUtf16_data() {
    QTest::addColumn<int>("encoding");
    QTest::newRow("little-endian") << int(QStringConverter::Utf16LE);
    QTest::newRow("big-endian") << int(QStringConverter::Utf16BE);
}

void TestProfileFile::utf16FileStaysUtf16() {
    QFETCH(int, encoding);
    const auto utf16 = QStringConverter::Encoding(encoding);
    put(Utf16(u"[General]\r\nDirection=0\r\n"_qs, utf16));
    const ProfileFile file(path());
    // The first write replaces a value and the second adds a section with an Arabic letter, so
    // both ways of changing the file have to go through the UTF-16 conversion.
    file.WriteString("General", "Direction", "1");
    file.WriteString("Connection", "Address", QStringLiteral("\u0643.lan"));
    // The expected bytes come from encoding the whole text at once: one mark at the start, none in
    // the middle, and the same byte order throughout.
    QCOMPARE(contents(),
             Utf16(u"[General]\r\nDirection=1\r\n[Connection]\r\nAddress=\u0643.lan\r\n"_qs, utf16));
    QCOMPARE(file.ReadString("Connection", "Address"), QStringLiteral("\u0643.lan"));
}

// UTF-16 text that does not survive the way to UTF-8 and back (a lone surrogate, an odd byte)
// is not rewritten: the write is refused and says why.
void TestProfileFile::damagedUtf16FileIsRefused() {
    // In little-endian order 00 D8 is U+D800, the first half of a surrogate pair with no second
    // half, and the x is half a code unit. The length 2 is given because the text starts with a
    // NUL byte.
    const QByteArray damaged =
        Utf16(u"[S]\nK=1\n"_qs, QStringConverter::Utf16LE) + QByteArray("\x00\xD8", 2) + "x";
    put(damaged);
    try {
        ProfileFile(path()).WriteString("S", "K", "2");
        QFAIL("the write did not fail");
    } catch (const AppException& error) {
        QCOMPARE(error.message(), "Unable to write to " + path());
        QVERIFY(error.reason().contains("UTF-16"));
    }
    QCOMPARE(contents(), damaged);
    // Reading is more lenient than writing: the intact line at the front still gives its value,
    // since a read cannot lose the damaged bytes.
    QCOMPARE(ProfileFile(path()).ReadString("S", "K"), QStringLiteral("1"));
}

namespace {

// Lines of a hand-edited file, odd bytes and line ends included.
QByteArray GeneratedFile(QRandomGenerator& random) {
    // Whole lines and fragments mixed: heads with and without a closing bracket, keys in both
    // cases, a comment, and pieces of broken UTF-8. Fragments can join into something meaningful,
    // as K followed by =e gives the line K=e.
    static const QByteArray pieces[] = {"[S]",
                                        "[s]",
                                        "[T]",
                                        "[S",
                                        " [T] ",
                                        "[]",
                                        "[U",
                                        "K=1",
                                        "k = 2",
                                        "L=x",
                                        " K =\"q\"",
                                        ";K=c",
                                        "K",
                                        "=e",
                                        "L=a=b",
                                        "M=",
                                        QByteArray("\0", 1),
                                        "\xEF\xBB\xBF",
                                        "\xFF",
                                        "\xC3",
                                        "\xE2\x82",
                                        "\t",
                                        "\xD9\x83",
                                        "x"};
    static const QByteArray ends[] = {"\n", "\r\n", "\r"};
    // About one file in six starts with a UTF-8 byte-order mark.
    QByteArray file = random.bounded(6) == 0 ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    const int lines = random.bounded(9);
    for (int line = 0; line < lines; ++line) {
        // The upper bound is not included, so a line gets one or two pieces.
        for (int piece = random.bounded(1, 3); piece > 0; --piece)
            file += pieces[random.bounded(int(std::size(pieces)))];
        // A line end is drawn for each line, so one file can mix all three kinds. The last line
        // goes without one about half the time.
        if (line + 1 < lines || random.bounded(2))
            file += ends[random.bounded(int(std::size(ends)))];
    }
    return file;
}

// A value that reads back as written: no line break, no blank or quotation mark at its ends.
QString GeneratedValue(QRandomGenerator& random) {
    // These may stand only inside a value. At its ends a blank, a tab or a quotation mark could be
    // stripped by reading, and the value would not come back as written.
    static const QString inner[] = {
        "a", "Z", "=", "[", "]", ";", " ", "\t", "\"", QString(QChar(0)), "\uFEFF", "\u0643", "\U0001F600"};
    static const QString ends[] = {"a", "Z", "=", "[", ";", "\u0643", "0"};
    // One value in eight is empty, which has to read back as empty and not as the default.
    if (random.bounded(8) == 0)
        return {};
    QString value = ends[random.bounded(int(std::size(ends)))];
    for (int i = random.bounded(4); i > 0; --i)
        value += inner[random.bounded(int(std::size(inner)))];
    // Once something from the inner list was added, a character that may stand at the end must
    // close the value. A value of one character is already fit to stand alone and is lengthened
    // half the time.
    if (value.size() > 1 || random.bounded(2))
        value += ends[random.bounded(int(std::size(ends)))];
    return value;
}

} // namespace

// Generated hand-edited files (fixed seed): after one write, the written key reads back as
// written, every other key reads as before, and the same write once more changes nothing (a
// language pass that looks a key up and writes it when missing never makes the file grow).
void TestProfileFile::writeChangesOnlyWhatItWrites() {
    // The fixed seed gives the same files in each run, so the round number in a failure message
    // leads back to the same case.
    QRandomGenerator random(20261216);
    // The empty name is only read, to see that keys under a head like [] stay as they were. The
    // draw below takes one of the first three names, so it is never written.
    const QStringList sections{"S", "T", "U", ""};
    // The small k names the same key as K. It is only read, and must follow when K is written.
    const QStringList keys{"K", "L", "M", "k"};
    for (int round = 0; round < 3000; ++round) {
        const QByteArray before = GeneratedFile(random);
        put(before);
        const ProfileFile file(path());
        QMap<QPair<QString, QString>, QString> reads;
        for (const QString& section : sections)
            for (const QString& key : keys)
                reads[{section, key}] = file.ReadString(section, key, "<none>");
        const QString section = sections[random.bounded(3)];
        const QString key = keys[random.bounded(3)];
        const QString value = GeneratedValue(random);
        file.WriteString(section, key, value);
        const QByteArray once = contents();
        // Percent encoding makes NUL, broken UTF-8 and line ends visible in the message, so the
        // file can be rebuilt from it.
        const QString where = QStringLiteral("round %1, file %2, [%3] %4=%5")
                                  .arg(round)
                                  .arg(QString::fromLatin1(before.toPercentEncoding()), section, key,
                                       QString::fromLatin1(value.toUtf8().toPercentEncoding()));
        // Case is ignored when deciding which reads must give the new value: after a write to K
        // both K and k have to return it, and the remaining pairs their old value.
        for (auto read = reads.cbegin(); read != reads.cend(); ++read) {
            const bool written = read.key().first.compare(section, Qt::CaseInsensitive) == 0 &&
                                 read.key().second.compare(key, Qt::CaseInsensitive) == 0;
            QVERIFY2(file.ReadString(read.key().first, read.key().second, "<none>") ==
                         (written ? value : read.value()),
                     qPrintable(where + " changed " + read.key().first + "/" + read.key().second));
        }
        // The key surely exists now. If the writer found keys by other rules than the reader, it
        // could miss its own line and add another one each time.
        file.WriteString(section, key, value);
        QVERIFY2(contents() == once, qPrintable(where + " grew on the second write"));
    }
}

QTEST_GUILESS_MAIN(TestProfileFile)
#include "test_profile_file.moc"
