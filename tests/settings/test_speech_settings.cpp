/*
 * Checks the speech settings in both directions: SpeechSettings::Load on hand-written files, and
 * SettingsFile::SaveOptions followed by a look at the raw keys and a second Load. All the tests
 * use the same file path, so each writes its own content there before it reads. The reading never
 * fails: unusable values become defaults or the nearest limit.
 */
#include "settings/IniAccess.h"
#include "settings/SettingsFile.h"
#include "settings/SpeechSettings.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>
#include <QtTest>

// QTest::addColumn and QFETCH carry the value in a QVariant, which needs the enum known to the
// meta-type system.
Q_DECLARE_METATYPE(SpeechSettings::English)

// The [Speech] section: what Listen reads, and what the options dialog's one write puts there.
class TestSpeechSettings : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString Path() const { return m_dir.filePath(QStringLiteral("Zarnovel.ini")); }

private slots:
    void readsSection_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("rate");
        QTest::addColumn<SpeechSettings::English>("variant");
        using E = SpeechSettings::English;
        QTest::newRow("no section") << QByteArray("[General]\nDirection=1\n") << 175 << E::American;
        // The section, the keys and the value "EN-GB" are all matched without regard to letter
        // case.
        QTest::newRow("British, another case")
            << QByteArray("[speech]\nrate=200\nenglish=EN-GB\n") << 200 << E::British;
        // A number outside the range is moved to the nearer end, 10 to 80 and 99999 to 450, while
        // text that is no number gives the default 175.
        QTest::newRow("too slow") << QByteArray("[Speech]\nRate=10\n") << 80 << E::American;
        QTest::newRow("too fast") << QByteArray("[Speech]\nRate=99999\n") << 450 << E::American;
        QTest::newRow("not a number, unknown voice")
            << QByteArray("[Speech]\nRate=fast\nEnglish=mb-en1\n") << 175 << E::American;
        QTest::newRow("quoted") << QByteArray("[Speech]\nRate=\"120\"\nEnglish= \"en-gb\" \n") << 120
                                << E::British;
    }
    void readsSection() {
        QFETCH(QByteArray, file);
        QFETCH(int, rate);
        QFETCH(SpeechSettings::English, variant);
        QVERIFY(WriteFile(Path(), file));
        const SpeechSettings::Options options = SpeechSettings(Path()).Load();
        QCOMPARE(options.Rate, rate);
        QCOMPARE(options.Variant, variant);
    }

    // The options dialog's write carries the section, and a later read gives the same back.
    void savedWithTheOptions() {
        // The older rate of 300 has to be replaced by the save; if it were left in place, the
        // first comparison below would find it instead of 130.
        QVERIFY(WriteFile(Path(), QByteArray("[Speech]\nRate=300\n")));
        SettingsFile::Options options;
        options.Speech = {130, SpeechSettings::English::British};
        SettingsFile(Path()).SaveOptions(options);
        // Reading the raw keys fixes the form in the file. A round trip alone would also pass if
        // saving and loading agreed on some other spelling.
        QCOMPARE(IniGetString(Path(), QStringLiteral("Speech"), QStringLiteral("Rate")),
                 QStringLiteral("130"));
        QCOMPARE(IniGetString(Path(), QStringLiteral("Speech"), QStringLiteral("English")),
                 QStringLiteral("en-gb"));
        QCOMPARE(SpeechSettings(Path()).Load(), options.Speech);
    }
};

QTEST_GUILESS_MAIN(TestSpeechSettings)
#include "test_speech_settings.moc"
