/*
 * Checks the order in which a language file is looked up, at two levels. The table-driven findIn
 * passes made-up folders straight to the lookup, while installedCopyFindsItsFile copies this
 * executable into a mock install tree, runs it and reads the path it prints. That works because
 * main serves both roles: with the find argument it prints one lookup result, otherwise it runs
 * the tests. Both tests build their files in the temporary folder that init renews.
 */
#include "langres/LangFileLookup.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

namespace {
const char FindArgument[] = "--find-language-file";
}

// A bare language file name is found beside the program first, then in the installed data
// folders; the folders are temporary ones here.
class TestLangFileLookup : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this before every data row, so files put down for one row can't be found by the
    // next.
    void init();
    void findIn_data();
    void findIn();
    void installedCopyFindsItsFile_data();
    void installedCopyFindsItsFile();

private:
    // The trailing slash matters: the expected paths in findIn are made by appending the name
    // directly.
    QString folder(const QString& name) const { return m_dir->filePath(name) + QLatin1Char('/'); }
    void put(const QString& path) const;

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestLangFileLookup::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    for (const char* name : {"bin", "share1", "share2"})
        QVERIFY(QDir(m_dir->path()).mkdir(QLatin1String(name)));
}

// Opening a file for writing doesn't create its folder, so the folder must exist before this is
// called.
void TestLangFileLookup::put(const QString& path) const {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[TfrmOptions]\n");
}

void TestLangFileLookup::findIn_data() {
    QTest::addColumn<QStringList>("present"); // folders that hold English.ini
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("found");
    QTest::newRow("beside the program first") << QStringList{"bin", "share1"} << "English.ini"
                                              << "bin";
    QTest::newRow("the data folder when not beside") << QStringList{"share1"} << "English.ini"
                                                     << "share1";
    QTest::newRow("data folders in order") << QStringList{"share1", "share2"} << "English.ini"
                                           << "share1";
    QTest::newRow("the second data folder") << QStringList{"share2"} << "English.ini"
                                            << "share2";
    // With no file anywhere the lookup still gives a path, bin/English.ini, rather than an empty
    // string.
    QTest::newRow("found nowhere: beside the program") << QStringList{} << "English.ini"
                                                       << "bin";
    // Although share1 holds English.ini, the expected result is bin/x/English.ini: the whole name,
    // folder included, is appended to the program's folder.
    QTest::newRow("a name with a folder is taken as it stands") << QStringList{"share1"} << "x/English.ini"
                                                                << "bin";
}

void TestLangFileLookup::findIn() {
    QFETCH(QStringList, present);
    QFETCH(QString, name);
    QFETCH(QString, found);
    for (const QString& where : present)
        put(folder(where) + QStringLiteral("English.ini"));
    QCOMPARE(LangFileLookup::FindIn(name, folder("bin"), {folder("share1"), folder("share2")}),
             folder(found) + name);
}

void TestLangFileLookup::installedCopyFindsItsFile_data() {
    QTest::addColumn<QStringList>("present"); // folders below the temporary one that hold the file
    QTest::addColumn<QString>("found");
    QTest::newRow("the install prefix's data folder")
        << QStringList{"usr/share/zarnovel"} << "usr/share/zarnovel";
    QTest::newRow("beside the program before the data folder")
        << QStringList{"usr/bin", "usr/share/zarnovel"} << "usr/bin";
    // The order within the list has no effect, as all the files are created before the lookup
    // runs.
    QTest::newRow("the prefix before the XDG data folders")
        << QStringList{"share2/zarnovel", "usr/share/zarnovel"} << "usr/share/zarnovel";
    QTest::newRow("an XDG data folder") << QStringList{"share2/zarnovel"} << "share2/zarnovel";
    QTest::newRow("found nowhere: beside the program") << QStringList{} << "usr/bin";
}

// A copy of this program installed as <prefix>/bin/lookup looks the file up: where it is found
// is spelled out from the install layout, not computed as the lookup computes it.
void TestLangFileLookup::installedCopyFindsItsFile() {
    QFETCH(QStringList, present);
    QFETCH(QString, found);
    // Paths are compared as text below, so symbolic links in the temporary path are resolved
    // first.
    const QString root = QFileInfo(m_dir->path()).canonicalFilePath();
    QVERIFY(QDir(root).mkpath("usr/bin"));
    for (const QString& where : present) {
        QVERIFY(QDir(root).mkpath(where));
        put(root + "/" + where + "/Lookup-test.ini");
    }
    const QString copy = root + "/usr/bin/lookup";
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Replaces the inherited value for the child process only, so share2 is the one XDG folder
    // listed; the row's file sits in its zarnovel subfolder.
    environment.insert("XDG_DATA_DIRS", root + "/share2");
    process.setProcessEnvironment(environment);
    process.start(copy, {QString::fromLatin1(FindArgument), "Lookup-test.ini"});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    // For the XDG row this expects root/share2/zarnovel/Lookup-test.ini, plus the newline that
    // main prints.
    QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()), root + "/" + found + "/Lookup-test.ini\n");
}

// With FindArgument and a name, the program prints where the lookup finds that name, as the
// installed copies of installedCopyFindsItsFile do.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Handled before qExec, which would otherwise parse these arguments as its own.
    if (argc == 3 && qstrcmp(argv[1], FindArgument) == 0) {
        std::printf("%s\n", qPrintable(LangFileLookup::Find(QString::fromLocal8Bit(argv[2]))));
        return 0;
    }
    TestLangFileLookup test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_lang_file_lookup.moc"
