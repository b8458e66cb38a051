/*
 * Writes small INI files into temporary folders and compares what SettingsFile::LoadDictionary
 * makes of them with the expected servers, database names and switch. Qt Test calls a slot ending
 * in _data first, then runs its namesake once for every row, and QFETCH takes the row's values by
 * column name. The rows pin down the defaults and the handling of blanks, commas, quotes and
 * letter case. Since both the window and the command line depend on this reading, a changed
 * default has to be changed here as well.
 */
#include "settings/SettingsFile.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>
#include <QtTest>

// The [Dictionary] section as the window and the command line read it.
class TestDictionarySettings : public QObject {
    Q_OBJECT

private slots:
    void readsSection_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("servers");
        QTest::addColumn<QString>("englishToArabic");
        QTest::addColumn<QString>("arabicToEnglish");

        // A file that names no usable server still gives a list of one entry, so callers can rely
        // on having a server to ask.
        const QStringList local{"dict://localhost:2628"};
        QTest::newRow("no section") << QByteArray("[General]\nDirection=1\n") << local << "fd-eng-ara"
                                    << "fd-ara-eng";
        QTest::newRow("blank values")
            << QByteArray("[Dictionary]\nServers=\nDatabases=  \n") << local << "fd-eng-ara"
            << "fd-ara-eng";
        // The text splits at its commas into two addresses and two empty parts; the empty ones go,
        // the blanks around the others are trimmed, and the order stays. The lower-case section
        // and key also show that letter case does not matter.
        QTest::newRow("servers in order, blanks and empty parts dropped")
            << QByteArray("[dictionary]\nservers= dict://a.example:2700 ,, dict://127.0.0.1 ,\n")
            << QStringList{"dict://a.example:2700", "dict://127.0.0.1"} << "fd-eng-ara"
            << "fd-ara-eng";
        QTest::newRow("only commas") << QByteArray("[Dictionary]\nServers=, ,\n") << local << "fd-eng-ara"
                                     << "fd-ara-eng";
        QTest::newRow("quoted value") << QByteArray("[Dictionary]\nServers=\"dict://b:1\"\n")
                                      << QStringList{"dict://b:1"} << "fd-eng-ara"
                                      << "fd-ara-eng";
        QTest::newRow("both databases")
            << QByteArray("[Dictionary]\nDatabases=eng-x , x-eng\n") << local << "eng-x"
            << "x-eng";
        QTest::newRow("first database only")
            << QByteArray("[Dictionary]\nDatabases=eng-x\n") << local << "eng-x"
            << "fd-ara-eng";
        // An empty part keeps its place here, unlike in the server list: " ,x-eng" gives an empty
        // first name, which falls back to its default, and "x-eng" as the second. Dropping empty
        // parts would make "x-eng" the English to Arabic database.
        QTest::newRow("second database only")
            << QByteArray("[Dictionary]\nDatabases= ,x-eng\n") << local << "fd-eng-ara"
            << "x-eng";
    }
    void readsSection() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, servers);
        QFETCH(QString, englishToArabic);
        QFETCH(QString, arabicToEnglish);
        // A fresh folder for each row, removed at the end of its scope, keeps one row's file from
        // being read by the next.
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("Zarnovel.ini"));
        QVERIFY(WriteFile(ini, file));
        const DictionaryConfig config = SettingsFile(ini).LoadDictionary();
        QCOMPARE(config.servers, servers);
        QCOMPARE(config.englishToArabic, englishToArabic);
        QCOMPARE(config.arabicToEnglish, arabicToEnglish);
    }

    void enabledSwitch_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("no key") << QByteArray("[Dictionary]\nServers=dict://a\n") << true;
        QTest::newRow("off") << QByteArray("[Dictionary]\nEnabled=0\n") << false;
        QTest::newRow("on") << QByteArray("[Dictionary]\nEnabled=1\n") << true;
        // Text that is no number counts as a missing key, so "no" leaves the dictionary on; only a
        // number such as 0 turns it off.
        QTest::newRow("no number") << QByteArray("[Dictionary]\nEnabled=no\n") << true;
    }
    void enabledSwitch() {
        QFETCH(QByteArray, file);
        QFETCH(bool, enabled);
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("Zarnovel.ini"));
        QVERIFY(WriteFile(ini, file));
        QCOMPARE(SettingsFile(ini).LoadDictionary().enabled, enabled);
    }

    // A file that does not exist reads like an empty one, without an error. Database() is checked
    // here for both directions, so that the two names cannot be swapped unnoticed.
    void missingFileGivesDefaults() {
        QTemporaryDir dir;
        const DictionaryConfig config =
            SettingsFile(dir.filePath(QStringLiteral("none.ini"))).LoadDictionary();
        QCOMPARE(config.servers, QStringList{"dict://localhost:2628"});
        QCOMPARE(config.Database(TranslationDirection::EnglishToArabic), QStringLiteral("fd-eng-ara"));
        QCOMPARE(config.Database(TranslationDirection::ArabicToEnglish), QStringLiteral("fd-ara-eng"));
    }
};

QTEST_GUILESS_MAIN(TestDictionarySettings)
#include "test_dictionary_settings.moc"
