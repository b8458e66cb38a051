/*
 * Tests which language files are found, which of two files with the same name wins, and how a
 * stored choice or the desktop's locale selects one. The tests share one language folder, made in
 * initTestCase, and change the process environment through SetLocale to imitate different
 * desktops. After every test function and data row, cleanup removes the added language and sets a
 * neutral locale, so the tests do not depend on what ran before them.
 */
#include "langres/LanguageFiles.h"
#include "support/LanguageFolder.h"
#include "support/UserFolders.h"

#include <QFile>
#include <QtTest>

namespace {
// The order matters: SetLocale pairs these by index with its values, and the locale column of
// desktopLanguage_data follows the same order.
const char* const LocaleVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

// Turns entries into "id=name" strings in list order, so one comparison checks the ids, the names
// and the sorting. Paths are left out and are compared separately where they matter.
QStringList Names(const QList<LanguageFiles::Entry>& entries) {
    QStringList names;
    for (const LanguageFiles::Entry& entry : entries)
        names.append(entry.id + QLatin1Char('=') + entry.name);
    return names;
}

// An empty or absent value unsets its variable instead of setting it to an empty string, so
// nothing from the environment the tests were started in shows through.
void SetLocale(const QStringList& values) {
    for (int i = 0; i < 4; ++i) {
        if (values.value(i).isEmpty())
            qunsetenv(LocaleVariables[i]);
        else
            qputenv(LocaleVariables[i], values.value(i).toUtf8());
    }
}
} // namespace

class TestLanguageFiles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void shippedLanguagesListed();
    void copiedFileIsAThirdLanguage();
    void fileBesideTheProgramHidesAnInstalledOne();
    void desktopLanguage_data();
    void desktopLanguage();
    void storedChoiceOrDesktop_data();
    void storedChoiceOrDesktop();

private:
    // Declared before m_languages, so it is constructed first and destroyed last.
    UserFolders m_home;
    std::unique_ptr<LanguageFolder> m_languages;
};

void TestLanguageFiles::initTestCase() {
    QVERIFY(m_home.isValid());
    m_languages = std::make_unique<LanguageFolder>();
}

void TestLanguageFiles::cleanup() {
    // Most tests never make this file; removing a missing one merely returns false, which is
    // ignored here.
    QFile::remove(m_languages->path(QStringLiteral("Français.ini")));
    SetLocale({QString(), QString(), QString(), QStringLiteral("C.UTF-8")});
}

// The id is the file name without its ending, while the name is the language's own, which is why
// the two differ for Arabic.
void TestLanguageFiles::shippedLanguagesListed() {
    QCOMPARE(Names(LanguageFiles::Available()),
             QStringList({QStringLiteral("Arabic=\u0627\u0644\u0639\u0631\u0628\u064a\u0629"),
                          QStringLiteral("English=English")}));
}

// A file of the same folder without a language's name, the settings file for one, is no language.
void TestLanguageFiles::copiedFileIsAThirdLanguage() {
    m_languages->AddCopyOfEnglish(QStringLiteral("Français.ini"), QStringLiteral("Français"));
    QFile settings(m_languages->path(QStringLiteral("Zarnovel.ini")));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    settings.write("[General]\nDisplayLanguage=Arabic\n");
    // Closing flushes the text to disk, so the listing below meets a complete file with no
    // [Language] section.
    settings.close();
    QCOMPARE(Names(LanguageFiles::Available()),
             QStringList({QStringLiteral("Arabic=\u0627\u0644\u0639\u0631\u0628\u064a\u0629"),
                          QStringLiteral("English=English"), QStringLiteral("Français=Français")}));
    QCOMPARE(LanguageFiles::PathFor(QStringLiteral("Français")),
             m_languages->path(QStringLiteral("Français.ini")));
    settings.remove();
}

void TestLanguageFiles::fileBesideTheProgramHidesAnInstalledOne() {
    QTemporaryDir program;
    QFile own(program.filePath(QStringLiteral("English.ini")));
    QVERIFY(own.open(QIODevice::WriteOnly));
    own.write("[Language]\nName=English (portable)\n");
    own.close();
    // The path of English.ini serves only to find the installed folder. Both folders are passed
    // with a closing slash.
    const QString installed = QFileInfo(m_languages->path(QStringLiteral("English.ini"))).path() + '/';
    const QList<LanguageFiles::Entry> entries = LanguageFiles::AvailableIn(program.path() + '/', {installed});
    QCOMPARE(Names(entries), QStringList({QStringLiteral("Arabic=\u0627\u0644\u0639\u0631\u0628\u064a\u0629"),
                                          QStringLiteral("English=English (portable)")}));
    // Arabic sorts first, so index 1 is English. Its path shows that the entry itself comes from
    // the program's folder, while Arabic is still taken from the installed one.
    QCOMPARE(entries.at(1).path, own.fileName());
}

void TestLanguageFiles::desktopLanguage_data() {
    QTest::addColumn<QStringList>("locale"); // LANGUAGE, LC_ALL, LC_MESSAGES, LANG
    QTest::addColumn<QString>("language");
    QTest::newRow("LANG Egyptian Arabic") << QStringList{"", "", "", "ar_EG.UTF-8"} << "Arabic";
    QTest::newRow("LANG English") << QStringList{"", "", "", "en_GB.UTF-8"} << "English";
    QTest::newRow("LANG C") << QStringList{"", "", "", "C.UTF-8"} << "English";
    QTest::newRow("nothing set") << QStringList{"", "", "", ""} << "English";
    // From here on the variables disagree, so each row shows which one takes precedence. Here
    // ar_SA in LC_MESSAGES beats en_US in LANG and gives Arabic.
    QTest::newRow("LC_MESSAGES before LANG") << QStringList{"", "", "ar_SA.UTF-8", "en_US.UTF-8"} << "Arabic";
    QTest::newRow("LC_ALL before LC_MESSAGES")
        << QStringList{"", "en_US.UTF-8", "ar_SA.UTF-8", ""} << "English";
    QTest::newRow("LANGUAGE first, its first entry")
        << QStringList{"ar:en", "en_US.UTF-8", "", ""} << "Arabic";
    // LANGUAGE holds a list parted by colons: "en:ar" gives English although LANG asks for Arabic.
    QTest::newRow("LANGUAGE English before Arabic")
        << QStringList{"en:ar", "", "", "ar_EG.UTF-8"} << "English";
}

// All rows run in one process and expect different answers, so the language has to follow the
// environment as it is at each call.
void TestLanguageFiles::desktopLanguage() {
    QFETCH(QStringList, locale);
    QFETCH(QString, language);
    SetLocale(locale);
    QCOMPARE(LanguageFiles::DesktopLanguage(), language);
}

void TestLanguageFiles::storedChoiceOrDesktop_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("file");
    QTest::newRow("nothing stored, Arabic desktop") << ""
                                                    << "ar_EG.UTF-8"
                                                    << "Arabic.ini";
    QTest::newRow("nothing stored, English desktop") << ""
                                                     << "en_US.UTF-8"
                                                     << "English.ini";
    QTest::newRow("English stored, Arabic desktop") << "English"
                                                    << "ar_EG.UTF-8"
                                                    << "English.ini";
    // The desktop locale is C, which alone would give English, so Arabic.ini can only come from
    // matching the stored name.
    QTest::newRow("stored by the language's own name") << "\u0627\u0644\u0639\u0631\u0628\u064a\u0629"
                                                       << "C.UTF-8"
                                                       << "Arabic.ini";
    // An unknown choice falls back to the desktop's language. The Arabic locale tells this apart
    // from a fixed fallback to English.
    QTest::newRow("a language no longer at hand") << "Klingon"
                                                  << "ar_EG.UTF-8"
                                                  << "Arabic.ini";
}

void TestLanguageFiles::storedChoiceOrDesktop() {
    QFETCH(QString, stored);
    QFETCH(QString, lang);
    QFETCH(QString, file);
    // Only LANG is set, since the other three would take precedence over it.
    SetLocale({QString(), QString(), QString(), lang});
    QCOMPARE(LanguageFiles::PathFor(stored), m_languages->path(file));
}

QTEST_MAIN(TestLanguageFiles)
#include "test_language_files.moc"
