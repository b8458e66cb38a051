#include "langres/LangFileLookup.h"
#include "platform/Application.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// A bare language file name is found beside the program first, then in the installed data
// folders; the folders are temporary ones here.
class TestLangFileLookup : public QObject {
    Q_OBJECT

private slots:
    void init();
    void findIn_data();
    void findIn();
    void dataFoldersFollowInstallPrefixAndXdg();
    void findUsesXdgDataFolders();

private:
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
    QTest::newRow("found nowhere: beside the program") << QStringList{} << "English.ini"
                                                       << "bin";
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

void TestLangFileLookup::dataFoldersFollowInstallPrefixAndXdg() {
    qputenv("XDG_DATA_DIRS", QFile::encodeName(m_dir->filePath("share2")));
    const QStringList folders = LangFileLookup::DataFolders();
    const QString prefixData = QDir::cleanPath(Application::ExeFolder() + "../share/zarnovel") + "/";
    QCOMPARE(folders.first(), prefixData);
    QVERIFY(folders.contains(folder("share2") + "zarnovel/"));
}

void TestLangFileLookup::findUsesXdgDataFolders() {
    QVERIFY(QDir(m_dir->path()).mkpath("share2/zarnovel"));
    put(folder("share2") + "zarnovel/Lookup-test.ini");
    qputenv("XDG_DATA_DIRS", QFile::encodeName(m_dir->filePath("share2")));
    QCOMPARE(LangFileLookup::Find("Lookup-test.ini"), folder("share2") + "zarnovel/Lookup-test.ini");
    QCOMPARE(LangFileLookup::Find("Missing-test.ini"), Application::ExeFolder() + "Missing-test.ini");
}

QTEST_GUILESS_MAIN(TestLangFileLookup)
#include "test_lang_file_lookup.moc"
