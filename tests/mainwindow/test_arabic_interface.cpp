/*
 * Drives the main window, the options dialog and the history window in English and Arabic, and
 * checks where controls stand, which digits and texts they show and what reaches the settings
 * file. Every test row gets a fresh temporary folder for its Zarnovel.ini, while one folder of
 * language files serves the whole run. The interface language is program-wide state: it must be
 * chosen before a window is built, and cleanup sets it back to English. The two Check helpers take
 * a single flag and test the same pairs of controls for either reading direction, so a test can
 * call them before and after a switch.
 */
#include "MainWindowFixture.h"
#include "history/HistoryStore.h"
#include "mainwindow/HistoryWindow.h"
#include "mainwindow/RichTextPane.h"
#include "mainwindow/StartLanguage.h"
#include "options/frm_Options.h"
#include "platform/InterfaceLanguage.h"
#include "settings/IniAccess.h"
#include "support/LanguageFolder.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

namespace {
const QString ArabicName = QStringLiteral("\u0627\u0644\u0639\u0631\u0628\u064a\u0629");

// Screen coordinates let controls with different parents be compared; geometry() alone is relative
// to the parent.
QRect Global(const QWidget* control) {
    return QRect(control->mapToGlobal(QPoint(0, 0)), control->size());
}

// U+0660 to U+0669 are the Arabic-Indic digits, so U+0662 (two) counts and an ASCII 2 does not. An
// empty text has none.
bool HasArabicIndicDigit(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x0660 && c.unicode() <= 0x0669; });
}

// isDigit() is true for the decimal digits of every script, Arabic-Indic ones included; the bound
// of 0x80 leaves just 0 to 9.
bool HasWesternDigit(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit() && c.unicode() < 0x80; });
}
} // namespace

// The windows as an Arabic reader meets them: read from the right, in the language chosen on
// the options' General page, switched while the windows are open.
class TestArabicInterface : public QObject {
    Q_OBJECT

private:
    // Made once in initTestCase and kept for the whole run, so a file that a test adds here stays
    // visible to later tests until it is removed.
    std::unique_ptr<LanguageFolder> m_languages;
    // Replaced in init for every row; replacing it deletes the previous folder together with its
    // settings file.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TfrmMain> m_form;

    // Needs m_dir, so it can be called only once init has run.
    QString Ini() const { return m_dir->filePath(QStringLiteral("Zarnovel.ini")); }
    QString Arabic() const { return m_languages->path(QStringLiteral("Arabic.ini")); }
    QString English() const { return m_languages->path(QStringLiteral("English.ini")); }

    // The language comes first because the window is built in whatever language is current.
    // Without overHistory the saved history and panes are deleted, so a test that has added
    // entries beforehand must pass true.
    void Start(const QString& language, bool overHistory = false) {
        InterfaceLanguage::Choose(language);
        m_form = overHistory ? ShowMainWindowOverData(Ini()) : ShowMainWindow(Ini());
    }

    // Params is global and may still hold an earlier test's values, so it is loaded again from
    // this test's file before the dialog is built. The dialog has no parent here; the caller owns
    // it through the returned pointer.
    std::unique_ptr<TfrmOptions> ShowOptions() const {
        Params = SettingsFile(Ini()).Load();
        auto dialog = std::make_unique<TfrmOptions>(Ini());
        dialog->show();
        return dialog;
    }

    // As the user picks an entry of the list.
    static void Pick(QComboBox* list, int index) {
        // findData and findText give -1 for an entry that is not in the list.
        QVERIFY(index >= 0);
        list->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so it is emitted by hand. That also makes picking the entry that is already current
        // count as a choice.
        emit list->activated(index);
    }

    // Opens the window by its shortcut and waits up to ten seconds until it is visible and its
    // search has ended, so that the list can be read. It returns null on failure because QVERIFY,
    // which leaves by a plain return, cannot stand in a function with a result.
    HistoryWindow* OpenHistory() const {
        QTest::keyClick(m_form.get(), Qt::Key_H, Qt::ControlModifier);
        auto* window = m_form->findChild<HistoryWindow*>(QStringLiteral("frmHistory"));
        if (!window ||
            !QTest::qWaitFor([window] { return window->isVisible() && !window->isSearching(); }, 10000))
            return nullptr;
        return window;
    }

    // The buttons beside a pane stand on the pane's side towards the window's reading end.
    void CheckMainWindow(bool arabic) const {
        // QRect::right() is the last column inside the rectangle, so the strict comparisons below
        // rule out any overlap: beside a pane at x 40, a button whose right() is 39 passes and one
        // at 40 fails.
        const QWidget* source = Find<RichTextPane>(m_form.get(), "E1");
        const QWidget* result = Find<RichTextPane>(m_form.get(), "e2");
        for (const char* name : {"btnOpen", "btnClear", "btnSave", "btnCopy", "btnPaste"}) {
            const QRect button = Find<QToolButton>(m_form.get(), name)->geometry();
            QVERIFY2(arabic ? button.right() < source->x() : button.left() > source->geometry().right(),
                     name);
        }
        for (const char* name : {"btnSwap", "btnClear2", "btnSave2", "btnCopy2", "btnPaste2", "btnPrint"}) {
            const QRect button = Find<QToolButton>(m_form.get(), name)->geometry();
            QVERIFY2(arabic ? button.right() < result->x() : button.left() > result->geometry().right(),
                     name);
        }
        // Translate lies beyond Help in reading order, and wholly in the half of the source pane
        // where reading ends.
        const QRect translate = Find<QPushButton>(m_form.get(), "btnTranslate")->geometry();
        const QRect help = Find<QPushButton>(m_form.get(), "btnHelp")->geometry();
        QVERIFY(arabic ? translate.right() < help.left() : translate.left() > help.right());
        QVERIFY(arabic ? translate.right() < source->geometry().center().x()
                       : translate.left() > source->geometry().center().x());
        // The language after its caption, in reading order; the two directions too.
        for (const auto& [caption, language] :
             {std::pair("labFrom", "labFromLang"), std::pair("labTo", "labToLang")}) {
            const QRect first = Find<QLabel>(m_form.get(), caption)->geometry();
            const QRect second = Find<QLabel>(m_form.get(), language)->geometry();
            QVERIFY2(arabic ? second.right() < first.left() : second.left() > first.right(), caption);
            // The caption starts within 20 pixels of the edge where reading begins: in a window
            // 900 wide, its right() must exceed 880 in Arabic, its left() must be under 20 in
            // English.
            QVERIFY2(arabic ? first.right() > m_form->width() - 20 : first.left() < 20, caption);
        }
        const QRect english = Find<QRadioButton>(m_form.get(), "rbEngToChn")->geometry();
        const QRect arabicToEnglish = Find<QRadioButton>(m_form.get(), "rbChnToEng")->geometry();
        QVERIFY(arabic ? english.left() > arabicToEnglish.right() : english.right() < arabicToEnglish.left());
        QCOMPARE(m_form->isRightToLeft(), arabic);
        // The swap arrows turn round with the reading order; the shortcut stays left to right.
        auto* swap = Find<QToolButton>(m_form.get(), "btnSwap");
        // Icons have no comparison of their own, so both are drawn at 16 pixels and compared as
        // images; mirrored(true, false) flips left and right only.
        const QImage described = QIcon(QStringLiteral(":/icons/swap.svg")).pixmap(16).toImage();
        QCOMPARE(swap->icon().pixmap(16).toImage(), arabic ? described.mirrored(true, false) : described);
        // U+2066 and U+2069 open and close a left-to-right isolate, which keeps the parts of the
        // shortcut in order inside right-to-left text.
        QVERIFY2(swap->accessibleDescription().endsWith(arabic ? QStringLiteral("(\u2066Ctrl+Shift+S\u2069)")
                                                               : QStringLiteral("(Ctrl+Shift+S)")),
                 qPrintable(swap->accessibleDescription()));
    }

    // OK comes after Default and the list after its label in reading order, so each pair swaps
    // sides in Arabic.
    static void CheckOptions(TfrmOptions* dialog, bool arabic) {
        const QRect ok = Global(Find<QPushButton>(dialog, "btnOk"));
        const QRect reset = Global(Find<QPushButton>(dialog, "btnDefault"));
        QVERIFY(arabic ? ok.right() < reset.left() : ok.left() > reset.right());
        const QRect label = Global(Find<QLabel>(dialog, "labLang"));
        const QRect list = Global(Find<QComboBox>(dialog, "cmbLang"));
        QVERIFY(arabic ? list.right() < label.left() : list.left() > label.right());
        QCOMPARE(dialog->isRightToLeft(), arabic);
    }

private slots:
    // A failure here keeps the test functions from running, so a history that cannot be opened is
    // reported once, with the store's own message.
    void initTestCase() {
        m_languages = std::make_unique<LanguageFolder>();
        HistoryStore store;
        QVERIFY2(store.Open(), qPrintable(store.error()));
    }

    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // The global file name has to follow the new folder, as the one it named before is gone.
        IniFileName = Ini();
    }

    // Runs after a failed test too. The window goes first, so that it is not there to be switched
    // when the language returns to English; LANG is reset because one test changes it.
    void cleanup() {
        m_form.reset();
        InterfaceLanguage::Choose(English());
        qputenv("LANG", "C.UTF-8");
    }

    void mainWindowMirrored_data() {
        QTest::addColumn<bool>("arabic");
        QTest::addColumn<QSize>("size");
        // A default QSize is invalid (-1 by -1), which leaves the window at the size it opens
        // with.
        QTest::newRow("English") << false << QSize();
        QTest::newRow("Arabic") << true << QSize();
        QTest::newRow("Arabic, wider and taller") << true << QSize(900, 700);
    }

    void mainWindowMirrored() {
        QFETCH(bool, arabic);
        QFETCH(QSize, size);
        Start(arabic ? Arabic() : English());
        if (size.isValid())
            m_form->resize(size);
        CheckMainWindow(arabic);
    }

    void helpMenuOpensTowardsTheReadingEnd_data() {
        QTest::addColumn<bool>("arabic");
        QTest::newRow("English") << false;
        QTest::newRow("Arabic") << true;
    }

    void helpMenuOpensTowardsTheReadingEnd() {
        QFETCH(bool, arabic);
        Start(arabic ? Arabic() : English());
        auto* help = Find<QPushButton>(m_form.get(), "btnHelp");
        help->click();
        QMenu* menu = Find<QMenu>(m_form.get(), "pmHelp");
        // The menu's position is read only after it is visible, since it is placed when it pops
        // up.
        QVERIFY(QTest::qWaitFor([menu] { return menu->isVisible(); }));
        const QRect button = Global(help);
        if (arabic)
            QCOMPARE(menu->geometry().right(), button.right());
        else
            QCOMPARE(menu->geometry().left(), button.left());
        QCOMPARE(menu->isRightToLeft(), arabic);
        // The shortcut in the item keeps its order among Arabic words.
        const QString history = Find<QAction>(menu, "miHistory")->text();
        // English separates the shortcut from the text with a tab; Arabic puts it into the text
        // itself, inside a left-to-right isolate.
        QVERIFY2(history.endsWith(arabic ? QStringLiteral("\u2066Ctrl+H\u2069") : QStringLiteral("\tCtrl+H")),
                 qPrintable(history));
        menu->close();
    }

    void optionsMirroredFocusFromTheRight_data() {
        QTest::addColumn<bool>("arabic");
        QTest::newRow("English") << false;
        QTest::newRow("Arabic") << true;
    }

    // Tab goes from the Default button to OK: from the right to the left in Arabic.
    void optionsMirroredFocusFromTheRight() {
        QFETCH(bool, arabic);
        InterfaceLanguage::Choose(arabic ? Arabic() : English());
        const auto dialog = ShowOptions();
        // focusWidget() reports a control only while its window is active, so the Tab check below
        // depends on this wait.
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        CheckOptions(dialog.get(), arabic);
        auto* reset = Find<QPushButton>(dialog.get(), "btnDefault");
        auto* ok = Find<QPushButton>(dialog.get(), "btnOk");
        reset->setFocus();
        QTest::keyClick(reset, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), ok);
        QVERIFY(arabic ? Global(ok).center().x() < Global(reset).center().x()
                       : Global(ok).center().x() > Global(reset).center().x());
        // On the General page: from the list of languages to the digits below it, each
        // standing at the reading end's far side of its label.
        auto* languages = Find<QComboBox>(dialog.get(), "cmbLang");
        auto* digits = Find<QComboBox>(dialog.get(), "cmbDigits");
        // Asks the focus chain directly, without sending a key: the digits must be the very next
        // widget after the languages.
        QCOMPARE(languages->nextInFocusChain(), digits);
        QVERIFY(arabic ? Global(digits).right() < Global(Find<QLabel>(dialog.get(), "labDigits")).left()
                       : Global(digits).left() > Global(Find<QLabel>(dialog.get(), "labDigits")).right());
    }

    // The options, the history and the main window are open; the language picked in the
    // options changes all three before the pick returns.
    void switchingChangesEveryOpenWindow() {
        {
            // The inner block closes this store before the main window opens over the same
            // history.
            HistoryStore store;
            QVERIFY(store.Open());
            HistoryEntry entry;
            entry.source = QStringLiteral("good morning");
            entry.result = QStringLiteral("صباح الخير");
            QVERIFY(store.Add(entry));
        }
        // Passing true keeps the entry just added; a first start would delete it and leave the
        // list empty.
        Start(English(), true);
        HistoryWindow* history = OpenHistory();
        QVERIFY(history);
        auto* entries = Find<QTreeWidget>(history, "lstEntries");
        QCOMPARE(entries->topLevelItemCount(), 1);
        QVERIFY(HasWesternDigit(entries->topLevelItem(0)->text(0)));
        const auto options = ShowOptions();
        auto* languages = Find<QComboBox>(options.get(), "cmbLang");
        // The entry's data is the language file's name without its ending, whereas its text is the
        // language's own name for itself.
        QCOMPARE(languages->currentData().toString(), QStringLiteral("English"));

        Pick(languages, languages->findData(QStringLiteral("Arabic")));
        // Expected texts are read from the language file, so rewording a translation does not
        // break the test.
        QCOMPARE(Find<QPushButton>(options.get(), "btnOk")->text(),
                 m_languages->value("Arabic.ini", "TfrmOptions", "btnOk_Caption"));
        QCOMPARE(Find<QGroupBox>(options.get(), "rgLang")->title(),
                 m_languages->value("Arabic.ini", "TfrmOptions", "rgLang_Caption"));
        QCOMPARE(Find<QLabel>(options.get(), "labDigits")->text(),
                 m_languages->value("Arabic.ini", "TfraInterfaceLanguage", "labDigits_Caption"));
        CheckOptions(options.get(), true);
        const QString limit = Find<QSpinBox>(options.get(), "spnHistoryLimit")->text();
        // Both halves are needed: the first fails on a text without digits, the second on a
        // mixture of the two kinds.
        QVERIFY2(HasArabicIndicDigit(limit) && !HasWesternDigit(limit), qPrintable(limit));
        QVERIFY(history->isRightToLeft());
        // The entry was added moments ago, so its year begins with two, U+0662 at position 0; two
        // slashes make three parts.
        const QString date = entries->topLevelItem(0)->text(0);
        QVERIFY2(HasArabicIndicDigit(date) && !HasWesternDigit(date), qPrintable(date));
        // Year first, its parts held together by slashes.
        QVERIFY2(date.at(0) == QChar(0x0662) && date.count(QLatin1Char('/')) == 2, qPrintable(date));
        CheckMainWindow(true);
        QCOMPARE(IniGetString(Ini(), "General", "DisplayLanguage"), QStringLiteral("Arabic"));
        // The settings file keeps Western digits: a history limit shown in Arabic-Indic ones is
        // saved with the next choice.
        Find<QSpinBox>(options.get(), "spnHistoryLimit")->setValue(750);
        // The language stays the same; picking it again is what makes the dialog save the new
        // limit.
        Pick(languages, languages->currentIndex());
        QCOMPARE(IniGetString(Ini(), "History", "Limit"), QStringLiteral("750"));
        const QString stored = QString::fromUtf8(ReadFile(Ini()));
        QVERIFY2(stored.contains(QStringLiteral("Limit=")) && !HasArabicIndicDigit(stored),
                 qPrintable(stored));

        // Western digits in Arabic: the dates follow at once, the choice is stored.
        auto* digits = Find<QComboBox>(options.get(), "cmbDigits");
        // The enumerator's value serves as the list index, so the entries must stand in the order
        // of the enum.
        Pick(digits, int(InterfaceLanguage::Digits::Western));
        QVERIFY(!HasArabicIndicDigit(entries->topLevelItem(0)->text(0)));
        QCOMPARE(IniGetString(Ini(), "General", "Digits"), QStringLiteral("Western"));
        Pick(digits, int(InterfaceLanguage::Digits::Usual));

        Pick(languages, languages->findData(QStringLiteral("English")));
        QCOMPARE(Find<QPushButton>(options.get(), "btnOk")->text(), QStringLiteral("&OK"));
        QCOMPARE(Find<QGroupBox>(options.get(), "rgLang")->title(), QStringLiteral("Interface language"));
        CheckOptions(options.get(), false);
        QVERIFY(HasWesternDigit(Find<QSpinBox>(options.get(), "spnHistoryLimit")->text()));
        QVERIFY(!history->isRightToLeft());
        QVERIFY(!HasArabicIndicDigit(entries->topLevelItem(0)->text(0)));
        CheckMainWindow(false);
        // The usual digits, picked above, leave no value behind: the key reads as empty again.
        QCOMPARE(IniGetString(Ini(), "General", "Digits"), QString());
        history->close();
    }

    void desktopLanguageWithNothingStored_data() {
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("arabic");
        // A stored DisplayLanguage outranks LANG; the desktop's language decides only where
        // nothing is stored.
        QTest::newRow("Arabic desktop, nothing stored") << QByteArray("ar_EG.UTF-8") << QByteArray() << true;
        QTest::newRow("English desktop, nothing stored")
            << QByteArray("en_US.UTF-8") << QByteArray() << false;
        QTest::newRow("Arabic desktop, English stored")
            << QByteArray("ar_EG.UTF-8") << QByteArray("[General]\nDisplayLanguage=English\n") << false;
        QTest::newRow("English desktop, Arabic stored")
            << QByteArray("C.UTF-8") << QByteArray("[General]\nDisplayLanguage=Arabic\n") << true;
    }

    void desktopLanguageWithNothingStored() {
        QFETCH(QByteArray, lang);
        QFETCH(QByteArray, stored);
        QFETCH(bool, arabic);
        qputenv("LANG", lang);
        // With nothing to store the file is not created at all, as at a first start.
        if (!stored.isEmpty())
            QVERIFY(WriteFile(Ini(), stored));
        // LANG and the settings file must both be in place by now, because the choice is made from
        // them in this call.
        ChooseStartLanguage(Ini());
        QCOMPARE(InterfaceLanguage::File(), arabic ? Arabic() : English());
        QCOMPARE(QGuiApplication::layoutDirection(), arabic ? Qt::RightToLeft : Qt::LeftToRight);
        // The options show the language the windows speak.
        const auto dialog = ShowOptions();
        QCOMPARE(Find<QComboBox>(dialog.get(), "cmbLang")->currentText(), arabic ? ArabicName : "English");
    }

    void thirdLanguageListed() {
        // Added before the dialog is built, so that its list includes the new file.
        m_languages->AddCopyOfEnglish(QStringLiteral("Français.ini"), QStringLiteral("Français"));
        Start(Arabic());
        const auto options = ShowOptions();
        auto* languages = Find<QComboBox>(options.get(), "cmbLang");
        QStringList names;
        for (int i = 0; i < languages->count(); ++i)
            names.append(languages->itemText(i));
        QCOMPARE(names, QStringList({ArabicName, QStringLiteral("English"), QStringLiteral("Français")}));
        Pick(languages, languages->findText(QStringLiteral("Français")));
        QCOMPARE(IniGetString(Ini(), "General", "DisplayLanguage"), QStringLiteral("Français"));
        QCOMPARE(InterfaceLanguage::File(), m_languages->path(QStringLiteral("Français.ini")));
        // The added file is a copy of the English one, so the windows turn back to left to right
        // and OK keeps its English caption.
        CheckMainWindow(false);
        QCOMPARE(Find<QPushButton>(options.get(), "btnOk")->text(), QStringLiteral("&OK"));
        // The folder of languages outlives this test, and a third entry would otherwise show up in
        // later lists.
        QFile::remove(m_languages->path(QStringLiteral("Français.ini")));
    }
};

// The macro creates the user folders before the application object, so they are in place when the
// program's own start-up code runs, and they outlive it.
ZN_APPLICATION_TEST_MAIN(TestArabicInterface)
#include "test_arabic_interface.moc"
