#include "MainWindowFixture.h"
#include "core/ProfileFile.h"
#include "core/UserText.h"
#include "dictionary/Dictionary.h"
#include "history/HistoryStore.h"
#include "langres/CurrentLangFile.h"
#include "langres/SMLMsgLangRes.h"
#include "mainwindow/HistoryWindow.h"
#include "mainwindow/RichTextPane.h"
#include "options/frm_Options.h"
#include "session/HistoryKeeper.h"
#include "shell/frm_About.h"
#include "shell/untCommon.h"
#include "support/StandInService.h"
#include "translation/ResultParser.h"
#include "translation/Translation.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <map>

namespace {

const QString Shipped = QStringLiteral(ZN_FIXTURES_DIR "/../../resources/");

using Sections = std::map<QString, std::map<QString, QString>>;

// Section and key names as written, values as the profile layer reads them.
Sections Read(const QString& path) {
    Sections sections;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    QString section;
    for (const QString& raw : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            section = line.mid(1, line.size() - 2);
            sections[section];
        } else if (const qsizetype equals = line.indexOf(QLatin1Char('=')); equals > 0) {
            sections[section][line.left(equals)] = ProfileFile(path).ReadString(section, line.left(equals));
        }
    }
    return sections;
}

// The placeholders of a text, sorted: "%1", "%L1", ...
QStringList Placeholders(const QString& text) {
    static const QRegularExpression placeholder(QStringLiteral("%L?[0-9]"));
    QStringList found;
    for (auto match = placeholder.globalMatch(text); match.hasNext();)
        found.append(match.next().captured());
    found.sort();
    return found;
}

// Accelerator marks: a single "&" before a letter, "&&" being a plain ampersand.
int Accelerators(const QString& text) {
    return int(QString(text).replace(QStringLiteral("&&"), QString()).count(QLatin1Char('&')));
}

bool HasArabicLetter(const QString& text) {
    for (const QChar c : text)
        if (c.script() == QChar::Script_Arabic && c.isLetter())
            return true;
    return false;
}

// Font settings, the code of Qt's translation and the English sample the voice reads are no words
// of the interface.
bool IsFontKey(const QString& key) {
    return key.contains(QLatin1String("_Font")) || key == QLatin1String("strSpeechSampleEnglish");
}

// What a text may hold besides Arabic: names of products, services, programs and Debian packages,
// addresses, keys, numbers, placeholders, file patterns and punctuation.
bool OnlyNamesAndSigns(QString text) {
    static const QRegularExpression allowed(QStringLiteral(
        "sudo apt install[ "
        "a-z-]*|dictd|gsettings|[a-z][a-z0-9]*(-[a-z0-9]+)+|SQLite|Qt|libqt6[a-z0-9-]+|dict-freedict-[a-z-]+|"
        "Zarnovel "
        "Software|colou?r|cent(?:er|re)|Zarnovel|Morvessa|LibreTranslate|Lingva|API|CSV|HTML|MiB|KiB|PNG|"
        "JPEG|WebP|BMP|TIFF|WAV|"
        "GNOME|KDE|Esc|Ctrl\\+[A-Za-z0-9+]+|"
        "https?://[^ ]*|dict://[^ ]*|fd-[a-z-]+|\\*\\.[a-z]+|%L?[0-9]|[0-9.]+"));
    text.remove(allowed);
    // The tatweel joins "لـ" to a Latin name; Unicode counts it in no script.
    text.remove(QChar(0x0640));
    for (const QChar c : text)
        if (c.isLetter() && c.script() != QChar::Script_Arabic)
            return false;
    return true;
}

// Every text a window shows: captions, titles, hints, placeholder texts, tab texts, column heads,
// menu items and the status bar's line.
QStringList ShownTexts(QWidget* window) {
    QStringList texts{window->windowTitle()};
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* widget : widgets) {
        if (widget->objectName().startsWith(QLatin1String("qt_")))
            continue;
        texts << widget->toolTip();
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            texts << button->text();
        else if (auto* label = qobject_cast<QLabel*>(widget))
            texts << label->text();
        else if (auto* group = qobject_cast<QGroupBox*>(widget))
            texts << group->title();
        else if (auto* edit = qobject_cast<QLineEdit*>(widget))
            texts << edit->placeholderText();
        else if (auto* tabs = qobject_cast<QTabWidget*>(widget))
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i);
        else if (auto* tree = qobject_cast<QTreeWidget*>(widget))
            for (int i = 0; i < tree->columnCount(); ++i)
                texts << tree->headerItem()->text(i);
        else if (auto* menu = qobject_cast<QMenu*>(widget))
            for (const QAction* item : menu->actions())
                texts << item->text();
        else if (auto* bar = qobject_cast<QStatusBar*>(widget))
            texts << bar->currentMessage();
        else if (auto* items = qobject_cast<QListWidget*>(widget))
            for (int i = 0; i < items->count(); ++i)
                texts << items->item(i)->text();
    }
    texts.removeAll(QString());
    return texts;
}

// Every English value of the language file that is a word of the language.
QSet<QString> EnglishTexts() {
    QSet<QString> texts;
    for (const auto& [section, keys] : Read(Shipped + QStringLiteral("English.ini")))
        for (const auto& [key, value] : keys)
            if (!IsFontKey(key) && !OnlyNamesAndSigns(value))
                texts.insert(value);
    return texts;
}

// The name to give the language components for a file outside the program folder.
QString FromProgramFolder(const QString& path) {
    const QString exeFolder = QFileInfo(Application::ExeFolder()).canonicalFilePath();
    const QFileInfo file(path);
    return QDir(exeFolder).relativeFilePath(QFileInfo(file.path()).canonicalFilePath() + QLatin1Char('/') +
                                            file.fileName());
}

// A window's components in the mode that writes what they look up, into an empty file.
QStringList LookedUp(QWidget& window, const QString& path) {
    for (TsmlLangRes* res : window.findChildren<TsmlLangRes*>(Qt::FindDirectChildrenOnly)) {
        res->setActive(false);
        res->setAutoCreateMode(true);
        res->setLangFileName(FromProgramFolder(path));
        res->setActive(true);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines << line.trimmed();
    return lines;
}

QStringList SectionLines(const QString& path, const QString& header) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList all = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList lines;
    bool inside = false;
    for (const QString& raw : all) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inside = line == header;
        if (inside)
            lines << line;
    }
    return lines;
}

} // namespace

class TestInterfaceTexts : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_ini;
    QSet<QString> m_english;

    // No text left in English, and none in Latin letters but names.
    void VerifyArabic(QWidget* window) {
        const QStringList texts = ShownTexts(window);
        QVERIFY(!texts.isEmpty());
        for (const QString& text : texts) {
            QVERIFY2(!m_english.contains(text), qPrintable(window->objectName() + ": " + text));
            QVERIFY2(OnlyNamesAndSigns(text), qPrintable(window->objectName() + ": " + text));
        }
    }

private slots:
    void initTestCase() {
        m_english = EnglishTexts();
        QVERIFY(m_english.size() > 100);
    }

    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_ini = m_dir->filePath(QStringLiteral("Zarnovel.ini"));
        CurrentLangFile::Choose(FromProgramFolder(Shipped + QStringLiteral("Arabic.ini")),
                                InterfaceLanguage::Digits::Usual);
    }

    void cleanup() {
        CurrentLangFile::Choose(FromProgramFolder(Shipped + QStringLiteral("English.ini")),
                                InterfaceLanguage::Digits::Usual);
    }

    // Every key in both files, the same placeholders, at most one accelerator, and words in Arabic.
    void arabicHasEveryKeyOfEnglish() {
        const Sections english = Read(Shipped + QStringLiteral("English.ini"));
        const Sections arabic = Read(Shipped + QStringLiteral("Arabic.ini"));
        QStringList englishSections, arabicSections;
        for (const auto& entry : english)
            englishSections << entry.first;
        for (const auto& entry : arabic)
            arabicSections << entry.first;
        QCOMPARE(arabicSections, englishSections);
        for (const auto& [section, keys] : english) {
            const auto& translated = arabic.at(section);
            QStringList englishKeys, arabicKeys;
            for (const auto& entry : keys)
                englishKeys << entry.first;
            for (const auto& entry : translated)
                arabicKeys << entry.first;
            QCOMPARE(arabicKeys, englishKeys);
            for (const auto& [key, value] : keys) {
                const QString shown = translated.at(key);
                const QString where = section + QLatin1Char('/') + key + QStringLiteral(": ") + shown;
                QVERIFY2(!shown.isEmpty(), qPrintable(where));
                QCOMPARE(Placeholders(shown), Placeholders(value));
                QVERIFY2(Accelerators(shown) <= 1, qPrintable(where));
                // The language's description holds names of directions, digits and fonts.
                if (section != QLatin1String("Language") && !IsFontKey(key) && !OnlyNamesAndSigns(value))
                    QVERIFY2(HasArabicLetter(shown) && OnlyNamesAndSigns(shown), qPrintable(where));
            }
        }
    }

    // The shipped file's sections of the About box and the history window hold exactly what they
    // look up: a pass that may write fills an empty file with the same lines.
    void shippedFileHoldsWhatTheWindowsLookUp_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("About") << "TfrmAbout";
        QTest::newRow("history") << "HistoryWindow";
    }
    void shippedFileHoldsWhatTheWindowsLookUp() {
        QFETCH(QString, window);
        CurrentLangFile::Choose(FromProgramFolder(Shipped + QStringLiteral("English.ini")),
                                InterfaceLanguage::Digits::Usual);
        const QString path = m_dir->filePath(QStringLiteral("English.ini"));
        HistoryKeeper keeper(m_dir->filePath(QStringLiteral("history.sqlite")));
        std::unique_ptr<QWidget> shown;
        if (window == QLatin1String("TfrmAbout"))
            shown = std::make_unique<TfrmAbout>();
        else
            shown = std::make_unique<HistoryWindow>(keeper);
        const QStringList got = LookedUp(*shown, path);
        QCOMPARE(got, SectionLines(Shipped + QStringLiteral("English.ini"),
                                   QLatin1Char('[') + window + QLatin1Char(']')));
    }

    void mainWindowInArabic() {
        const auto form = ShowMainWindow(m_ini);
        VerifyArabic(form.get());
        // The panes' names for a screen reader follow the labels.
        QVERIFY(HasArabicLetter(Find<QWidget>(form.get(), "E1")->accessibleName()));
    }

    // Over the main window, as the program shows it: the services' names come from there.
    void optionsPagesInArabic() {
        const auto form = ShowMainWindow(m_ini);
        TfrmOptions dialog(m_ini);
        dialog.show();
        auto* pages = Find<QTabWidget>(&dialog, "PageControl1");
        for (int i = 0; i < pages->count() && !QTest::currentTestFailed(); ++i) {
            pages->setCurrentIndex(i);
            VerifyArabic(&dialog);
        }
    }

    void aboutInArabic() {
        TfrmAbout about;
        about.show();
        VerifyArabic(&about);
    }

    // With an entry: its direction in the list, and the question before everything goes.
    void historyEntriesAndQuestionInArabic() {
        const QString path = m_dir->filePath(QStringLiteral("history.sqlite"));
        {
            HistoryStore store(path);
            QVERIFY(store.Open());
            HistoryEntry entry;
            entry.source = QStringLiteral("book");
            entry.result = QStringLiteral("كتاب");
            QVERIFY(store.Add(entry));
        }
        HistoryKeeper keeper(path);
        HistoryWindow window(keeper);
        window.show();
        auto* list = Find<QTreeWidget>(&window, "lstEntries");
        QTRY_COMPARE(list->topLevelItemCount(), 1);
        QVERIFY2(HasArabicLetter(list->topLevelItem(0)->text(1)), qPrintable(list->topLevelItem(0)->text(1)));
        VerifyArabic(&window);
        QStringList box;
        AnswerNextBox(&box);
        QTest::mouseClick(Find<QAbstractButton>(&window, "btnDeleteAll"), Qt::LeftButton);
        QTRY_COMPARE(box.size(), 2);
        QVERIFY2(HasArabicLetter(box.at(1)) && OnlyNamesAndSigns(box.at(1)), qPrintable(box.at(1)));
    }

    void historyWindowInArabic() {
        HistoryKeeper keeper(m_dir->filePath(QStringLiteral("history.sqlite")));
        HistoryWindow window(keeper);
        window.show();
        // The status line ("No entries.", or the history turned off) comes with the first search.
        QTRY_VERIFY(!window.isSearching() && !Find<QLabel>(&window, "labStatus")->text().isEmpty());
        VerifyArabic(&window);
    }

    // Qt's own texts go with the file's: the standard buttons of a message box.
    void qtsOwnTextsInArabic() {
        const auto form = ShowMainWindow(m_ini);
        QString ok;
        OnNextModal<QMessageBox>([&](QMessageBox* box) {
            ok = box->button(QMessageBox::Ok)->text();
            box->accept();
        });
        ShowMsg(QStringLiteral("x"), MsgInformation);
        QVERIFY2(HasArabicLetter(ok), qPrintable(ok));
        CurrentLangFile::Choose(FromProgramFolder(Shipped + QStringLiteral("English.ini")),
                                InterfaceLanguage::Digits::Usual);
        OnNextModal<QMessageBox>([&](QMessageBox* box) {
            ok = box->button(QMessageBox::Ok)->text();
            box->accept();
        });
        ShowMsg(QStringLiteral("x"), MsgInformation);
        QVERIFY2(!ok.isEmpty() && !HasArabicLetter(ok), qPrintable(ok));
    }

    // A refused close tells why in Arabic.
    void messageBoxInArabic() {
        TfrmOptions dialog(m_ini);
        dialog.show();
        Find<QAbstractButton>(&dialog, "rbManuallyProxy")->click();
        Find<QLineEdit>(&dialog, "edtAddress")->setText(QStringLiteral("127.0.0.1"));
        Find<QLineEdit>(&dialog, "edtPort")->setText(QStringLiteral("70000"));
        QStringList box;
        AnswerNextBox(&box);
        Find<QAbstractButton>(&dialog, "btnOk")->click();
        QTRY_COMPARE(box.size(), 2);
        QVERIFY2(HasArabicLetter(box.at(1)) && !box.at(1).contains(QLatin1String("port")),
                 qPrintable(box.at(1)));
    }

    // The lines of a failed translation in the result pane, the causes worded by the services
    // below the window; only what the server itself said (quoted) stays as it came.
    void failedTranslationInArabic_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("lines");
        QTest::newRow("too many requests, with the next step")
            << QByteArray("HTTP/1.1 429 Too Many Requests\r\nRetry-After: 30\r\nContent-Length: 0\r\n\r\n")
            << 3;
        QTest::newRow("the proxy wants credentials")
            << QByteArray("HTTP/1.1 407 Proxy Authentication Required\r\nContent-Length: 0\r\n\r\n") << 2;
        QTest::newRow("closed without an answer") << QByteArray() << 2;
    }
    void failedTranslationInArabic() {
        QFETCH(QByteArray, answer);
        QFETCH(int, lines);
        StandInService proxy;
        QVERIFY(
            WriteFile(m_ini, QStringLiteral("[Connection]\nNoProxy=0\nAddress=127.0.0.1\nPort=%1\n[Service]\n"
                                            "WebAddress=http://translate.google.com\nOrder=web\n")
                                 .arg(proxy.port())
                                 .toUtf8()));
        if (answer.isEmpty())
            proxy.enqueueCloseAtOnce();
        else
            proxy.enqueueRaw(answer);
        const auto form = ShowMainWindow(m_ini);
        Find<RichTextPane>(form.get(), "E1")->SetBodyText(QStringLiteral("hello"));
        QTest::mouseClick(Find<QAbstractButton>(form.get(), "btnTranslate"), Qt::LeftButton);
        QTRY_VERIFY(!form->IsTranslating());
        const QStringList shown =
            Find<RichTextPane>(form.get(), "e2")->GetBodyText().split(QStringLiteral("\r\n"));
        QCOMPARE(shown.size(), lines);
        static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\""));
        for (const QString& line : shown) {
            QVERIFY2(HasArabicLetter(line), qPrintable(line));
            QVERIFY2(OnlyNamesAndSigns(QString(line).remove(quoted)), qPrintable(line));
        }
    }

    // The status bar's line about a missing dictionary: the lookup's cause and what to install.
    void noDictionaryInArabic() {
        const auto form = ShowMainWindow(m_ini);
        Find<RichTextPane>(form.get(), "E1")->SetBodyText(QStringLiteral("book"));
        QTest::mouseClick(Find<QAbstractButton>(form.get(), "btnTranslate"), Qt::LeftButton);
        QTRY_VERIFY(form->findChild<QLabel*>(QStringLiteral("labDictionaryHint")));
        const QString told = form->findChild<QLabel*>(QStringLiteral("labDictionaryHint"))->text();
        QVERIFY2(HasArabicLetter(told) && OnlyNamesAndSigns(told), qPrintable(told));
        QVERIFY2(told.contains(QLatin1String("dict-freedict-eng-ara")), qPrintable(told));
    }

    // The command line shows the English wording the window's file starts from.
    void englishWordingIsTheCommandLines() {
        UserText::SetTexts({});
        QCOMPARE(UserText::Get("strDictInstall"), QString::fromLatin1(DictionaryOutcome::InstallHint));
        QCOMPARE(UserText::Get("strFailedToParse"), QString::fromLatin1(ResultParser::ParseError));
        QCOMPARE(UserText::Get("strConnectionClosed"),
                 QString::fromLatin1(ResultParser::ConnectionClosedError));
        QCOMPARE(UserText::Get("strCancelled"), QString::fromLatin1(TranslationOutcome::CancelledText));
        QCOMPARE(UserText::Get("strNotStarted"), QString::fromLatin1(TranslationOutcome::NotStartedText));
    }

    // An open window takes another file at once, and back again: the pass can run any number of times.
    void openWindowsTakeAnotherLanguage() {
        CurrentLangFile::Choose(FromProgramFolder(Shipped + QStringLiteral("English.ini")),
                                InterfaceLanguage::Digits::Usual);
        const auto form = ShowMainWindow(m_ini);
        TfrmOptions dialog(m_ini);
        auto* translate = Find<QAbstractButton>(form.get(), "btnTranslate");
        QCOMPARE(translate->text(), QStringLiteral("&Translate"));
        // The history window opens from the main window, which hands it the file too.
        QTest::keyClick(form.get(), Qt::Key_H, Qt::ControlModifier);
        auto* history = form->findChild<HistoryWindow*>(QStringLiteral("frmHistory"));
        QVERIFY(history);
        QTRY_VERIFY(history->isVisible() && !history->isSearching());
        QCOMPARE(history->windowTitle(), QStringLiteral("History"));
        const QString arabic = FromProgramFolder(Shipped + QStringLiteral("Arabic.ini"));
        for (int round = 0; round < 2 && !QTest::currentTestFailed(); ++round) {
            form->ApplyLangFile(arabic);
            dialog.ApplyLangFile(arabic);
            // The status line is asked for again.
            QTRY_VERIFY(HasArabicLetter(Find<QLabel>(history, "labStatus")->text()));
            VerifyArabic(form.get());
            VerifyArabic(&dialog);
            VerifyArabic(history);
            form->ApplyLangFile(FromProgramFolder(Shipped + QStringLiteral("English.ini")));
            QCOMPARE(history->windowTitle(), QStringLiteral("History"));
            QCOMPARE(translate->text(), QStringLiteral("&Translate"));
            QCOMPARE(Find<QLabel>(form.get(), "labFrom")->text(), QStringLiteral("Translate from :"));
            QCOMPARE(form->findChild<QMenu*>(QStringLiteral("pmHelp"))->actions().first()->text(),
                     QStringLiteral("&Options"));
        }
    }
};

ZN_APPLICATION_TEST_MAIN(TestInterfaceTexts)
#include "test_interface_texts.moc"
