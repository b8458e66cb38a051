/*
 * Drives the real options dialog through its named controls and checks the outcome in the dialog,
 * in a settings file or in the language files. showDialog loads m_ini into Params before it builds
 * the dialog, so a test writes its ini text first and opens the dialog afterwards. A test that
 * needs shortcut states makes a GlobalShortcuts, prepares it and hands it to showDialog; declared
 * earlier, it outlives the dialog. OneKeyHeld serves as its backend, so the states come without a
 * real key grab. The test of the late portal uses a bus of its own instead.
 */
#include "desktop/GlobalShortcuts.h"
#include "desktop/ShortcutBackend.h"
#include "langres/SMLFormLangRes.h"
#include "langres/SMLMsgLangRes.h"
#include "options/frm_Options.h"
#include "platform/Application.h"
#include "settings/Params.h"
#include "settings/SettingsFile.h"
#include "support/ModalAnswer.h"
#include "support/PortalStandIn.h"
#include "support/PrivateBus.h"
#include "support/TestFiles.h"
#include "support/UserFolders.h"

#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The Shortcuts page of the options dialog: the keys of the [Shortcuts] section, the commands it
// offers, what it says of a key that does not work, and when it offers GNOME's custom shortcut.

namespace {

// A desktop on which another program holds one key: what the X11 grab reports then (the grab
// itself is tried in tests/desktop).
class OneKeyHeld : public ShortcutBackend {
public:
    explicit OneKeyHeld(QKeySequence held) : m_held(std::move(held)) {}
    QString Name() const override { return QStringLiteral("one key held"); }
    void Bind(const QList<ShortcutBinding>& bindings) override {
        // Each call replaces the whole table, so a command left out of the new list does not keep
        // the state of an earlier call.
        m_status.clear();
        // The empty key is tested first, so a command without a key is Off even when m_held is
        // empty too. With Ctrl+Alt+W held, a command on Ctrl+Alt+W gets HeldByOther and one on
        // Ctrl+Alt+E gets Bound.
        for (const ShortcutBinding& binding : bindings)
            m_status[int(binding.command)] = {binding.key.isEmpty()   ? ShortcutState::Off
                                              : binding.key == m_held ? ShortcutState::HeldByOther
                                                                      : ShortcutState::Bound,
                                              {}};
        // Sent after the loop, so a slot that calls Status at once sees the complete new table.
        emit statusChanged();
    }
    // A command that was not in the last Bind gets a default ShortcutStatus; value() adds no entry
    // to the table.
    ShortcutStatus Status(DesktopCommand command) const override { return m_status.value(int(command)); }

private:
    QKeySequence m_held;
    QHash<int, ShortcutStatus> m_status;
};

// The name to give a language component for a file outside the program folder.
QString NameFromProgramFolder(const QString& path) {
    // Both folders are made canonical because relativeFilePath only compares the text of paths,
    // and a symbolic link in one of them could send the ../ steps elsewhere. From the program
    // folder /opt/app the file /tmp/x/English.ini becomes ../../tmp/x/English.ini.
    const QString exeFolder = QFileInfo(Application::ExeFolder()).canonicalFilePath();
    const QFileInfo file(path);
    // Only the folder of the file is resolved: canonicalFilePath gives an empty string for a file
    // that does not exist, and the language file is not written yet when its name is asked for.
    return QDir(exeFolder).relativeFilePath(QFileInfo(file.path()).canonicalFilePath() + QLatin1Char('/') +
                                            file.fileName());
}

// The lines of one section of a language file, its header included.
QStringList Section(const QByteArray& bytes, const QString& header) {
    QStringList entries;
    // trimmed() also takes off the carriage return of a CRLF line end, which would keep the exact
    // search for the header from matching.
    for (const QString& line : QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        entries.append(line.trimmed());
    const qsizetype start = entries.indexOf(header);
    if (start < 0)
        return {};
    // The section ends before the next line that begins with a bracket, or at the end of the file.
    // For the lines [A], x=1, [B] and the header [A], start is 0 and end is 2, which gives [A],
    // x=1.
    qsizetype end = start + 1;
    while (end < entries.size() && !entries[end].startsWith(QLatin1Char('[')))
        ++end;
    return entries.mid(start, end - start);
}

} // namespace

class TestShortcutsPage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void showsAndSavesTheKeys();
    void untouchedPageWritesNothing();
    void enginesCommandsOnlyWhenThere_data();
    void enginesCommandsOnlyWhenThere();
    void heldKeyIsTold();
    void sameKeyTwiceIsRefused();
    void gnomeButtonOnlyWithoutShortcutsOfTheDesktop_data();
    void gnomeButtonOnlyWithoutShortcutsOfTheDesktop();
    void gnomeButtonGoesWhenThePortalAnswersLate();
    void shippedLanguageFilesHoldThePagesKeys();

private:
    std::unique_ptr<TfrmOptions> showDialog(GlobalShortcuts* shortcuts = nullptr);
    // qFatal ends the test program, so no caller has to check for null. QVERIFY cannot stand here,
    // as it leaves by a plain return and this function returns a value.
    template <typename T> static T* child(QWidget& dialog, const char* name) {
        T* widget = dialog.findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no control %s", name);
        return widget;
    }
    // PortableText gives the same names under each interface language, where NativeText may
    // translate them; an empty sequence gives an empty string.
    static QString key(QWidget& dialog, const char* name) {
        return child<QKeySequenceEdit>(dialog, name)->keySequence().toString(QKeySequence::PortableText);
    }

    UserFolders m_home;
    // Replaced before each test, which deletes the folder of the test before; m_ini is a path
    // inside the current one.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_ini;
};

void TestShortcutsPage::initTestCase() {
    QVERIFY(m_home.isValid());
    Application::SetTitle(QStringLiteral("Zarnovel"));
}

void TestShortcutsPage::init() {
    // Only the folder is made, not the settings file, so a test that writes nothing starts without
    // one.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_ini = m_dir->filePath(QStringLiteral("Zarnovel.ini"));
}

std::unique_ptr<TfrmOptions> TestShortcutsPage::showDialog(GlobalShortcuts* shortcuts) {
    // Params outlives a single test, so it is loaded anew for each dialog and carries nothing over
    // from the dialog before.
    Params = SettingsFile(m_ini).Load();
    auto dialog = std::make_unique<TfrmOptions>(m_ini, QString(), nullptr, shortcuts);
    dialog->show();
    // A tab widget hides the pages that are not current, and isVisible() is false for a control on
    // a hidden page. Without this step the visibility checks of the tests would fail for that
    // reason alone.
    child<QTabWidget>(*dialog, "PageControl1")->setCurrentWidget(child<QWidget>(*dialog, "tsShortcuts"));
    return dialog;
}

void TestShortcutsPage::showsAndSavesTheKeys() {
    QVERIFY(WriteFile(m_ini, "[Shortcuts]\nTranslateClipboard=Ctrl+Shift+F9\n"));
    auto dialog = showDialog();
    QTabWidget* tabs = child<QTabWidget>(*dialog, "PageControl1");
    QCOMPARE(tabs->tabText(tabs->indexOf(child<QWidget>(*dialog, "tsShortcuts"))),
             QStringLiteral("Shortcuts"));
    // The file names only TranslateClipboard, so these checks see in turn a default key, the
    // stored key and a command whose default is no key.
    QCOMPARE(key(*dialog, "edtTranslateSelection"), QStringLiteral("Ctrl+Alt+E"));
    QCOMPARE(key(*dialog, "edtTranslateClipboard"), QStringLiteral("Ctrl+Shift+F9"));
    QCOMPARE(key(*dialog, "edtShowWindow"), QString());
    child<QKeySequenceEdit>(*dialog, "edtShowWindow")->setKeySequence(QKeySequence(QStringLiteral("Meta+Z")));
    child<QKeySequenceEdit>(*dialog, "edtTranslateSelection")->clear();
    child<QPushButton>(*dialog, "btnOk")->click();
    QVERIFY(!dialog->isVisible());
    const ShortcutKeys saved = SettingsFile(m_ini).LoadShortcuts();
    // The cleared key must come back empty and not as Ctrl+Alt+E: a key switched off has to stay
    // distinct from a key that was never stored.
    QCOMPARE(saved.Key(int(DesktopCommand::TranslateSelection)), QString());
    QCOMPARE(saved.Key(int(DesktopCommand::TranslateClipboard)), QStringLiteral("Ctrl+Shift+F9"));
    QCOMPARE(saved.Key(int(DesktopCommand::ShowWindow)), QStringLiteral("Meta+Z"));
}

// Until the user changes a key the defaults hold, and a later version's defaults with them.
void TestShortcutsPage::untouchedPageWritesNothing() {
    auto dialog = showDialog();
    child<QPushButton>(*dialog, "btnOk")->click();
    QVERIFY(!dialog->isVisible());
    QVERIFY(!ReadFile(m_ini).contains("[Shortcuts]"));
}

void TestShortcutsPage::enginesCommandsOnlyWhenThere_data() {
    QTest::addColumn<bool>("readScreen");
    QTest::newRow("engine missing") << false;
    QTest::newRow("engine there") << true;
}

// A stored key of a command that is not there stays in the file for when its engine comes.
void TestShortcutsPage::enginesCommandsOnlyWhenThere() {
    QFETCH(bool, readScreen);
    QVERIFY(WriteFile(m_ini, "[Shortcuts]\nReadScreen=Ctrl+Alt+O\n"));
    GlobalShortcuts shortcuts(nullptr);
    // Set before the dialog is built, so the page finds the command already present or absent.
    shortcuts.SetPresent(DesktopCommand::ReadScreen, readScreen);
    auto dialog = showDialog(&shortcuts);
    QCOMPARE(child<QKeySequenceEdit>(*dialog, "edtReadScreen")->isVisible(), readScreen);
    QCOMPARE(child<QLabel>(*dialog, "labReadScreen")->isVisible(), readScreen);
    // Nothing here marks SpeakSelection as present, so its control stays hidden in both rows.
    QVERIFY(!child<QKeySequenceEdit>(*dialog, "edtSpeakSelection")->isVisible());
    // A page without changes writes no section, so another key is changed to make the close write
    // it. Only then does the last check show that the key of a hidden command survives the
    // writing.
    child<QKeySequenceEdit>(*dialog, "edtShowWindow")
        ->setKeySequence(QKeySequence(QStringLiteral("Ctrl+Alt+W")));
    child<QPushButton>(*dialog, "btnOk")->click();
    QCOMPARE(SettingsFile(m_ini).LoadShortcuts().Key(int(DesktopCommand::ReadScreen)),
             QStringLiteral("Ctrl+Alt+O"));
}

void TestShortcutsPage::heldKeyIsTold() {
    GlobalShortcuts shortcuts(std::make_unique<OneKeyHeld>(QKeySequence(QStringLiteral("Ctrl+Alt+W"))));
    ShortcutKeys keys;
    keys.SetKey(int(DesktopCommand::ShowWindow), QStringLiteral("Ctrl+Alt+W"));
    QVERIFY(WriteFile(m_ini, "[Shortcuts]\nShowWindow=Ctrl+Alt+W\n"));
    // The backend gets the keys before the page opens, so the states are there when its labels are
    // filled. Only ShowWindow was set in keys; the label of TranslateSelection tells of a default
    // key.
    shortcuts.Apply(keys);
    auto dialog = showDialog(&shortcuts);
    QCOMPARE(child<QLabel>(*dialog, "labStatusShowWindow")->text(),
             QStringLiteral("Another program holds this key: choose another one."));
    QCOMPARE(child<QLabel>(*dialog, "labStatusTranslateSelection")->text(),
             QStringLiteral("Works everywhere, also while Zarnovel is hidden."));
    // A key changed on the page is bound at the close: nothing is told of it before.
    child<QKeySequenceEdit>(*dialog, "edtShowWindow")
        ->setKeySequence(QKeySequence(QStringLiteral("Ctrl+Alt+Q")));
    // setKeySequence does not send editingFinished, which follows the user's own typing, so the
    // test sends it.
    emit child<QKeySequenceEdit>(*dialog, "edtShowWindow")->editingFinished();
    QCOMPARE(child<QLabel>(*dialog, "labStatusShowWindow")->text(), QString());
}

void TestShortcutsPage::sameKeyTwiceIsRefused() {
    auto dialog = showDialog();
    // Leaves the page that showDialog selected, so the later check of the current page proves that
    // the refusal brought it back.
    child<QTabWidget>(*dialog, "PageControl1")->setCurrentIndex(0);
    // Ctrl+Alt+E is the default key of TranslateSelection, so changing this one control is enough
    // to make a duplicate.
    child<QKeySequenceEdit>(*dialog, "edtShowWindow")
        ->setKeySequence(QKeySequence(QStringLiteral("Ctrl+Alt+E")));
    QStringList shown;
    // Arranged before the click, because a modal box keeps click() from returning until it is
    // answered.
    AnswerNextBox(&shown);
    child<QPushButton>(*dialog, "btnOk")->click();
    QVERIFY(dialog->isVisible());
    // value(1) gives an empty string when fewer than two texts were recorded, so a box that never
    // came fails the check instead of reading past the end of the list.
    QVERIFY2(shown.value(1).contains(QStringLiteral("two commands")),
             qPrintable(shown.join(QLatin1Char('|'))));
    QCOMPARE(child<QTabWidget>(*dialog, "PageControl1")->currentWidget()->objectName(),
             QStringLiteral("tsShortcuts"));
    // The refusal has to come before the saving: there was no file at the start, and there must be
    // none now.
    QVERIFY(!QFile::exists(m_ini));
    child<QKeySequenceEdit>(*dialog, "edtShowWindow")->clear();
    child<QPushButton>(*dialog, "btnOk")->click();
    QVERIFY(!dialog->isVisible());
}

void TestShortcutsPage::gnomeButtonOnlyWithoutShortcutsOfTheDesktop_data() {
    QTest::addColumn<bool>("backend");
    QTest::newRow("no way for programs") << false;
    QTest::newRow("a key grab or the portal") << true;
}

void TestShortcutsPage::gnomeButtonOnlyWithoutShortcutsOfTheDesktop() {
    QFETCH(bool, backend);
    // An empty held key equals no key that is set, so in the second row each command with a key
    // counts as Bound. In the first row the pointer is null.
    GlobalShortcuts shortcuts(backend ? std::make_unique<OneKeyHeld>(QKeySequence()) : nullptr);
    shortcuts.Apply(ShortcutKeys());
    auto dialog = showDialog(&shortcuts);
    QCOMPARE(child<QPushButton>(*dialog, "btnGnomeShortcut")->isVisible(), !backend);
    if (!backend)
        QCOMPARE(child<QLabel>(*dialog, "labStatusTranslateSelection")->text(),
                 QStringLiteral("This desktop takes no shortcuts from programs: use the button below."));
}

// A portal started slowly answers after the options are open: the page stops offering GNOME's
// custom shortcut, which would then bind the same key a second time.
void TestShortcutsPage::gnomeButtonGoesWhenThePortalAnswersLate() {
    // Locals are destroyed in reverse order, so the dialog goes first, then the shortcuts, the
    // client connection and the portal, and the bus they talk over goes last.
    PrivateBus bus;
    PortalStandIn portal(bus.address(), PortalStandIn::Answer::Late);
    QVERIFY2(portal.startError().isEmpty(), qPrintable(portal.startError()));
    // A connection of its own to the private bus keeps the test away from the session bus, and so
    // from a real portal of the desktop it runs on.
    const QDBusConnection client = QDBusConnection::connectToBus(bus.address(), QStringLiteral("late"));
    QVERIFY(client.isConnected());
    GlobalShortcuts shortcuts(client);
    shortcuts.Apply(ShortcutKeys());
    auto dialog = showDialog(&shortcuts);
    QPushButton* gnome = child<QPushButton>(*dialog, "btnGnomeShortcut");
    // Without this check a button that was never shown would pass the wait that follows.
    QVERIFY(gnome->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!gnome->isVisible(), PortalStandIn::LateMs + 5000);
    QVERIFY(shortcuts.HasBackend());
}

// What the page looks up, written by passes that may write into an empty file, is what the
// shipped English file holds; the Arabic file has the same keys.
void TestShortcutsPage::shippedLanguageFilesHoldThePagesKeys() {
    const QString path = m_dir->filePath(QStringLiteral("English.ini"));
    auto dialog = showDialog();
    auto* formRes = dialog->findChild<TsmlFormLangRes*>(QStringLiteral("smlShortcutsLangRes"));
    auto* msgRes = dialog->findChild<TsmlMsgLangRes*>(QStringLiteral("smlShortcutMessages"));
    QVERIFY(formRes && msgRes);
    for (TsmlLangRes* res : std::initializer_list<TsmlLangRes*>{formRes, msgRes}) {
        // The component is off while its mode and file name change; switching it on again starts
        // the pass that writes. Both components write to the same file, so the second pass must
        // keep the section of the first.
        res->setActive(false);
        res->setAutoCreateMode(true);
        res->setLangFileName(NameFromProgramFolder(path));
        res->setActive(true);
    }
    const QByteArray written = ReadFile(path);
    const QString resources = QStringLiteral(ZN_FIXTURES_DIR "/../../resources/");
    const QByteArray english = ReadFile(resources + QStringLiteral("English.ini"));
    const QByteArray arabic = ReadFile(resources + QStringLiteral("Arabic.ini"));
    for (const QString& section : {QStringLiteral("[TfrShortcuts]"), QStringLiteral("[ShortcutTexts]")}) {
        // Comparing lists checks the order as well, so the shipped section must have the same
        // entries and texts in the same sequence.
        QCOMPARE(Section(written, section), Section(english, section));
        QStringList keys, arabicKeys;
        // Takes what stands before the first equals sign, so x=a=b gives x. The header has no
        // equals sign and passes whole, which makes it part of the comparison too.
        for (const QString& line : Section(english, section))
            keys << line.section(QLatin1Char('='), 0, 0);
        for (const QString& line : Section(arabic, section))
            arabicKeys << line.section(QLatin1Char('='), 0, 0);
        QCOMPARE(arabicKeys, keys);
    }
}

QTEST_MAIN(TestShortcutsPage)
#include "test_shortcuts_page.moc"
