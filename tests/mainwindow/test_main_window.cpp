/*
 * Drives the main window with simulated clicks and keys, then compares its widgets, menus, error
 * boxes and settings file with expected values. A test sets the start state by writing the INI
 * file, or leaving it out, before ShowMainWindow builds the window from that path; widgets are
 * then found by object name. VerifyDirection is the shared check that labels, radio buttons and
 * text panes agree on one translation direction. A slot ending in _data fills a table, and the
 * slot of the same name without the suffix runs once per row. A test that expects an error box has
 * to call AnswerNextBox before the action that raises it.
 */
#include "MainWindowFixture.h"
#include "MainWindowFocusChain.h"
#include "mainwindow/RichTextPane.h"
#include "settings/IniAccess.h"
#include "shell/frm_About.h"

#include <QDate>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QToolButton>

// Qt Test runs the private slots as tests, except init, cleanup and the _data slots, which it
// calls around them. The helpers stand under plain private so that they are not run as tests.
class TestMainWindow : public QObject {
    Q_OBJECT

private:
    // Gives the path only and creates nothing, so a test that skips WriteFile starts without a
    // settings file. It dereferences m_dir and so works only between init and cleanup.
    QString iniPath() const { return m_dir->filePath(QStringLiteral("Zarnovel.ini")); }
    // Owns the test's folder; destroying the QTemporaryDir deletes the folder with the files in
    // it.
    std::unique_ptr<QTemporaryDir> m_dir;

    // Reads the direction from three places: the document's default text option, the widget's
    // layout and the first text block. If they differ it returns LayoutDirectionAuto, which equals
    // neither value VerifyDirection expects, so a half-switched pane fails the comparison there.
    static Qt::LayoutDirection PaneDirection(const RichTextPane* pane) {
        const Qt::LayoutDirection direction = pane->document()->defaultTextOption().textDirection();
        if (pane->layoutDirection() != direction ||
            pane->document()->firstBlock().textDirection() != direction)
            return Qt::LayoutDirectionAuto; // the pane disagrees with itself
        return direction;
    }

    // With fromArabic false the labels must read English then Arabic, rbEngToChn is checked, E1
    // runs left to right and e2 right to left; true mirrors all of it. A failing QCOMPARE returns
    // from this helper only: the failure is recorded, but the calling test goes on with its next
    // line.
    static void VerifyDirection(const TfrmMain& form, bool fromArabic) {
        QCOMPARE(Find<QLabel>(&form, "labFromLang")->text(), fromArabic ? "Arabic" : "English");
        QCOMPARE(Find<QLabel>(&form, "labToLang")->text(), fromArabic ? "English" : "Arabic");
        QCOMPARE(Find<QRadioButton>(&form, "rbChnToEng")->isChecked(), fromArabic);
        QCOMPARE(Find<QRadioButton>(&form, "rbEngToChn")->isChecked(), !fromArabic);
        const Qt::LayoutDirection rtl = Qt::RightToLeft, ltr = Qt::LeftToRight;
        QCOMPARE(PaneDirection(Find<RichTextPane>(&form, "E1")), fromArabic ? rtl : ltr);
        QCOMPARE(PaneDirection(Find<RichTextPane>(&form, "e2")), fromArabic ? ltr : rtl);
    }

private slots:
    // Runs before each test and each data row, so a settings file written for one row is never
    // seen by the next.
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }
    // The window is a local variable of the test and is already destroyed here, so the folder goes
    // after its user.
    void cleanup() { m_dir.reset(); }

    // With no file the direction falls back to English to Arabic.
    void firstStartWithoutSettingsFile() {
        auto form = ShowMainWindow(iniPath());
        VerifyDirection(*form, false);
        // Checked after the window is up: starting alone must not create the file, only a change
        // of direction does.
        QVERIFY(!QFile::exists(iniPath()));
        QCOMPARE(form->windowTitle(), "Zarnovel");
        QCOMPARE(Application::Title(), "Zarnovel");
        QCOMPARE(Find<QRadioButton>(form.get(), "rbEngToChn")->text(), "Translate English to Arabic");
        QCOMPARE(Find<QRadioButton>(form.get(), "rbChnToEng")->text(), "Translate Arabic to English");
        const QString year = QDate::currentDate().toString(QStringLiteral("yyyy"));
        // The maker's notice is one text: the status bar shows what the About box shows.
        QCOMPARE(Find<QStatusBar>(form.get(), "Bar")->currentMessage(), TfrmAbout::CopyrightText(year));
        // The notice must hold a range of years ending in the current one: in 2031 it has to
        // contain "-2031".
        QVERIFY(TfrmAbout::CopyrightText(year).contains(QStringLiteral("-") + year));
    }

    void startWithStoredDirection_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("1") << QByteArray("1");
        // The value 2 is read as Arabic to English, yet must stay 2 in the file and not be turned
        // into 1.
        QTest::newRow("2 means Arabic to English too") << QByteArray("2");
    }
    void startWithStoredDirection() {
        QFETCH(QByteArray, stored);
        // The bytes are compared whole after the start, so a rewrite that only changed the CRLF
        // line ends would fail too.
        QVERIFY(WriteFile(iniPath(), "[General]\r\nDirection=" + stored + "\r\n"));
        auto form = ShowMainWindow(iniPath());
        VerifyDirection(*form, true);
        // Showing the stored direction writes nothing back.
        QCOMPARE(ReadFile(iniPath()), "[General]\r\nDirection=" + stored + "\r\n");
        // Both rows end in the same enum value; the raw 2 must not survive in Params.
        QCOMPARE(Params.Direction, TranslationDirection::ArabicToEnglish);
    }

    void clickOnDirectionWritesAtOnce() {
        auto form = ShowMainWindow(iniPath());
        QTest::mouseClick(Find<QRadioButton>(form.get(), "rbChnToEng"), Qt::LeftButton);
        // Read from the file while the window is still open, which proves that the click itself
        // writes and not the closing of the window.
        QCOMPARE(IniGetInteger(iniPath(), QStringLiteral("General"), QStringLiteral("Direction")), 1);
        VerifyDirection(*form, true);
        // A click on the button that is already checked changes and writes nothing.
        QVERIFY(QFile::remove(iniPath()));
        QTest::mouseClick(Find<QRadioButton>(form.get(), "rbChnToEng"), Qt::LeftButton);
        QVERIFY(!QFile::exists(iniPath()));
        // The file is still absent here, so this click has to store the direction without an
        // existing file to update.
        QTest::mouseClick(Find<QRadioButton>(form.get(), "rbEngToChn"), Qt::LeftButton);
        QCOMPARE(IniGetInteger(iniPath(), QStringLiteral("General"), QStringLiteral("Direction")), 0);
        VerifyDirection(*form, false);
    }

    void languageLabelsSitBesideTheirCaptions() {
        auto form = ShowMainWindow(iniPath());
        // The first pass checks the layout at start, the second the layout after the click at the
        // end of the loop has swapped the two language names. The names differ in width, so
        // positions worked out once at start would not do.
        for (int click = 0; click < 2; ++click) {
            for (const auto& [fixed, name] :
                 {std::pair{"labFrom", "labFromLang"}, std::pair{"labTo", "labToLang"}}) {
                const QLabel* caption = Find<QLabel>(form.get(), fixed);
                const QLabel* language = Find<QLabel>(form.get(), name);
                // The language starts 4 pixels after its caption ends: a caption at x 10 and 30
                // wide puts it at 44.
                QCOMPARE(language->x(), caption->x() + caption->width() + 4);
                // The caption must be exactly as wide as its text needs; spare width would make
                // the visible gap larger than 4 although the line above still held.
                QCOMPARE(caption->width(), caption->sizeHint().width());
                QCOMPARE(language->width(), language->sizeHint().width());
                QCOMPARE(language->y(), caption->y());
            }
            QTest::mouseClick(Find<QRadioButton>(form.get(), "rbChnToEng"), Qt::LeftButton);
        }
    }

    void helpMenuOpensBelowHelpButton() {
        auto form = ShowMainWindow(iniPath());
        form->move(40, -300); // room below the button on the small offscreen screen
        auto* help = Find<QPushButton>(form.get(), "btnHelp");
        // mouseClick has to return with the menu still open, or activePopupWidget finds nothing. A
        // menu run by a blocking exec would hold the test here.
        QTest::mouseClick(help, Qt::LeftButton);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), "pmHelp");
        // Measured from the button's lower left corner in screen coordinates, 2 pixels further
        // down. The button is 25 high, so the menu starts 27 below its top.
        QCOMPARE(menu->pos(), help->mapToGlobal(QPoint(0, help->height())) + QPoint(0, 2));
        QStringList items;
        // A separator becomes its bare name ("N3"), any other action name and caption
        // ("miAbout:&About"), so one list comparison covers order, names, captions and separators.
        for (const QAction* action : menu->actions())
            items << action->objectName() + (action->isSeparator() ? "" : ":" + action->text());
        QCOMPARE(items, QStringList({"miOptions:&Options", "miHistory:&History\tCtrl+H", "N3",
                                     "miTry:&Try Morvessa", "N2", "miWebSite:&Visit Home",
                                     "miContactUs:&Contact Us", "N1", "miAbout:&About"}));
        // The icons by their list index: Options 0, Visit Home 3, Contact Us 4, Try Morvessa and
        // About both 5.
        const auto image = [menu](const char* item) {
            // QIcon has no comparison by content, so the icon is drawn at 16 x 16 and compared as
            // a QImage, pixel by pixel.
            return Find<QAction>(menu, item)->icon().pixmap(16, 16).toImage();
        };
        QVERIFY(!image("miOptions").isNull());
        QCOMPARE(image("miTry"), image("miAbout"));
        // miTry is left out because it shares its picture with miAbout and would fail the loop
        // below.
        const QList<QImage> distinct{image("miOptions"), image("miHistory"), image("miWebSite"),
                                     image("miContactUs"), image("miAbout")};
        // Compares each pair once, ten for five images. The message gives positions in this list:
        // "0 and 3" means miOptions and miContactUs look the same.
        for (qsizetype i = 0; i < distinct.size(); ++i)
            for (qsizetype j = i + 1; j < distinct.size(); ++j)
                QVERIFY2(distinct[i] != distinct[j], qPrintable(QStringLiteral("%1 and %2").arg(i).arg(j)));
        menu->close();
    }

    // Ctrl, Shift or Alt held during a right click suppresses the menu, Meta does not, and a left
    // click opens none.
    void rightClickOnPane_data() {
        QTest::addColumn<QString>("pane");
        QTest::addColumn<Qt::MouseButton>("button");
        // Values must have exactly the column's type, hence the explicit
        // Qt::KeyboardModifiers(...) in the rows; a bare Qt::ControlModifier is a different type
        // and would stop the test when the table is built.
        QTest::addColumn<Qt::KeyboardModifiers>("keys");
        QTest::addColumn<bool>("menuShown");
        QTest::newRow("plain right click") << "E1" << Qt::RightButton << Qt::KeyboardModifiers() << true;
        QTest::newRow("result pane") << "e2" << Qt::RightButton << Qt::KeyboardModifiers() << true;
        QTest::newRow("with Ctrl") << "E1" << Qt::RightButton << Qt::KeyboardModifiers(Qt::ControlModifier)
                                   << false;
        QTest::newRow("with Shift") << "e2" << Qt::RightButton << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                    << false;
        QTest::newRow("with Alt") << "E1" << Qt::RightButton << Qt::KeyboardModifiers(Qt::AltModifier)
                                  << false;
        QTest::newRow("with Meta, no shift key")
            << "E1" << Qt::RightButton << Qt::KeyboardModifiers(Qt::MetaModifier) << true;
        QTest::newRow("left button") << "E1" << Qt::LeftButton << Qt::KeyboardModifiers() << false;
    }
    void rightClickOnPane() {
        QFETCH(QString, pane);
        QFETCH(Qt::MouseButton, button);
        QFETCH(Qt::KeyboardModifiers, keys);
        QFETCH(bool, menuShown);
        auto form = ShowMainWindow(iniPath());
        // Keeps the click point away from the screen's edges. Qt shifts a popup that would not
        // fit, and the position check would then fail.
        form->move(0, 0);
        auto* target = Find<RichTextPane>(form.get(), pane.toLatin1().constData());
        const QPoint at(30, 20);
        // The click goes to the viewport, the child widget that gets the mouse events of a scroll
        // area, and the point is in its coordinates.
        QTest::mouseClick(target->viewport(), button, keys, at);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Compared in both directions: rows with false must find no popup at all.
        QCOMPARE(menu != nullptr, menuShown);
        if (menu) {
            QCOMPARE(menu->pos(), target->viewport()->mapToGlobal(at));
            menu->close();
        }
    }

    void escapeDoesNotCloseTheWindow() {
        auto form = ShowMainWindow(iniPath());
        QTest::keyClick(form.get(), Qt::Key_Escape);
        // Sent to a pane as well, because a key press reaches the focused widget first and may
        // take another way from there to the window.
        QTest::keyClick(Find<RichTextPane>(form.get(), "E1"), Qt::Key_Escape);
        QVERIFY(form->isVisible());
        // An ordinary close must still work, so ignoring Escape may not be done by refusing to
        // close at all.
        QVERIFY(form->close());
        QVERIFY(!form->isVisible());
    }

    // QWidget::geometry is relative to the parent widget, so a row also depends on which widget
    // holds the control.
    void controlsStandAtTheirPlaces_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("Label1") << "Label1" << QRect(189, 10, 325, 14);
        QTest::newRow("E1") << "E1" << QRect(8, 45, 478, 178);
        QTest::newRow("e2") << "e2" << QRect(8, 249, 478, 178);
        QTest::newRow("rgDirection") << "rgDirection" << QRect(12, 434, 475, 48);
        QTest::newRow("rbEngToChn") << "rbEngToChn" << QRect(27, 20, 203, 17);
        QTest::newRow("rbChnToEng") << "rbChnToEng" << QRect(251, 20, 203, 17);
        QTest::newRow("btnHelp") << "btnHelp" << QRect(13, 489, 88, 25);
        QTest::newRow("btnTranslate") << "btnTranslate" << QRect(373, 489, 113, 25);
        // The status bar lies inside the 528 x 545 client area, along its bottom edge.
        QTest::newRow("Bar") << "Bar" << QRect(0, 523, 528, 22);
    }
    void controlsStandAtTheirPlaces() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        auto form = ShowMainWindow(iniPath());
        QCOMPARE(Find<QWidget>(form.get(), name.toLatin1().constData())->geometry(), geometry);
        // The status bar row fits this size: 523 + 22 = 545.
        QCOMPARE(form->size(), QSize(528, 545));
        // Being the default button is what lets Enter start a translation from other controls, as
        // enterKey checks.
        QVERIFY(Find<QPushButton>(form.get(), "btnTranslate")->isDefault());
        QCOMPARE(Find<QLabel>(form.get(), "Label1")->toolTip(), "FREE DOWNLOAD NOW");
        QCOMPARE(Find<QLabel>(form.get(), "Label1")->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(Find<RichTextPane>(form.get(), "E1")->property("Tag").toInt(), 0);
        QCOMPARE(Find<RichTextPane>(form.get(), "e2")->property("Tag").toInt(), 1);
    }

    // Tag is 1 for the buttons whose names end in 2 and 0 for the others. btnPrint stands below
    // them beside e2, yet carries 0. Within each run the tops are 30 pixels apart.
    void smallButtons_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("hint");
        QTest::newRow("btnOpen") << "btnOpen" << 62 << 0 << "Open";
        QTest::newRow("btnClear") << "btnClear" << 92 << 0 << "Clear";
        QTest::newRow("btnSave") << "btnSave" << 122 << 0 << "Save";
        QTest::newRow("btnCopy") << "btnCopy" << 152 << 0 << "Copy To Clipboard";
        QTest::newRow("btnPaste") << "btnPaste" << 182 << 0 << "Paste From Clipboard";
        QTest::newRow("btnSwap") << "btnSwap" << 225 << 0 << "Swap";
        QTest::newRow("btnClear2") << "btnClear2" << 270 << 1 << "Clear";
        QTest::newRow("btnSave2") << "btnSave2" << 300 << 1 << "Save";
        QTest::newRow("btnCopy2") << "btnCopy2" << 330 << 1 << "Copy To Clipboard";
        QTest::newRow("btnPaste2") << "btnPaste2" << 360 << 1 << "Paste From Clipboard";
        QTest::newRow("btnPrint") << "btnPrint" << 390 << 0 << "Print";
    }
    void smallButtons() {
        QFETCH(QString, name);
        QFETCH(int, top);
        QFETCH(int, tag);
        QFETCH(QString, hint);
        auto form = ShowMainWindow(iniPath());
        const auto* button = Find<QToolButton>(form.get(), name.toLatin1().constData());
        // The shared column starts 5 pixels right of the panes: 8 + 478 + 5 = 491.
        QCOMPARE(button->geometry(), QRect(491, top, 25, 25));
        QCOMPARE(button->property("Tag").toInt(), tag);
        QCOMPARE(button->toolTip(), hint);
        // In the focus chain, named by its hint for a screen reader.
        QCOMPARE(button->focusPolicy(), Qt::TabFocus);
        QCOMPARE(button->accessibleName(), hint);
        // The tooltip is the bare hint, while the description adds the key: for btnOpen it starts
        // with "Open (Ctrl+".
        QVERIFY(button->accessibleDescription().startsWith(hint + QStringLiteral(" (Ctrl+")));
        QVERIFY(button->autoRaise());
        QCOMPARE(button->iconSize(), QSize(16, 16));
        QVERIFY(!button->icon().pixmap(16, 16).isNull());
    }

    void tabOrder() {
        auto form = ShowMainWindow(iniPath());
        // setFocus gives a widget the application's focus only in an active window; without this
        // focusWidget() could be null in the lines below.
        QApplication::setActiveWindow(form.get());
        Find<RichTextPane>(form.get(), "E1")->setFocus();
        QStringList visited{QApplication::focusWidget()->objectName()};
        // Start plus 22 Tabs gives 23 names, so MainWindowFocusChain must list 22 before E1 is
        // appended. A control added to the chain changes this count too.
        for (int i = 0; i < 22; ++i) {
            // The key goes to whichever widget has the focus by now. A pane that took Tab as text
            // would keep the focus and show up twice in the list.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        // The buttons beside each pane follow it; Tab then comes back to the first pane.
        QCOMPARE(visited, MainWindowFocusChain() << QStringLiteral("E1"));
    }

    // Enter presses the focused push button; elsewhere it presses "&Translate".
    void enterKey_data() {
        QTest::addColumn<QString>("focused");
        QTest::addColumn<bool>("menuShown");
        QTest::addColumn<int>("translations");
        QTest::newRow("on Help") << "btnHelp" << true << 0;
        QTest::newRow("on Translate") << "btnTranslate" << false << 1;
        QTest::newRow("on a direction button") << "rbEngToChn" << false << 1;
    }
    void enterKey() {
        QFETCH(QString, focused);
        QFETCH(bool, menuShown);
        QFETCH(int, translations);
        auto form = ShowMainWindow(iniPath());
        QApplication::setActiveWindow(form.get());
        // Counts clicks of the button and not finished translations; it must exist before the key
        // is sent.
        QSignalSpy translate(Find<QPushButton>(form.get(), "btnTranslate"), &QPushButton::clicked);
        auto* target = Find<QWidget>(form.get(), focused.toLatin1().constData());
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QCOMPARE(menu != nullptr, menuShown);
        if (menu)
            menu->close();
        // The 0 for btnHelp shows that Enter on a focused push button does not press the default
        // button as well.
        QCOMPARE(translate.size(), translations);
    }

    void panesGetTheirStyleSheetWhenCreated() {
        auto form = ShowMainWindow(iniPath());
        for (const char* name : {"E1", "e2"}) {
            const auto* pane = Find<RichTextPane>(form.get(), name);
            // A document's default style sheet affects only HTML inserted after it is set, so it
            // has to be in place before a pane gets content.
            QVERIFY(pane->document()->defaultStyleSheet().contains(
                "body, p, td, div{font-family:'Arial'; font-size:14px}"));
            QCOMPARE(pane->font().family(), "Arial");
            // pixelSize is -1 for a font set in points, so the pane's own font must be given in
            // pixels, matching the 14px of the style sheet.
            QCOMPARE(pane->font().pixelSize(), 14);
        }
    }

    // "." is added only when the message's last character comes after "." in character-code order.
    void errorBoxText_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "Cannot open clipboard"
                                << "Cannot open clipboard.";
        // The full stop does not come after itself, so no second one is added.
        QTest::newRow("full stop") << "Time out."
                                   << "Time out.";
        // '/' has code 47 and '.' has 46, so a full stop follows; '-' (45) and '!' (33) in the
        // next rows lie below and get none.
        QTest::newRow("'/' sorts after '.'") << "Unable to write to /tmp/"
                                             << "Unable to write to /tmp/.";
        QTest::newRow("'-' sorts before '.'") << "a-"
                                              << "a-";
        QTest::newRow("'!' sorts before '.'") << "Stop!"
                                              << "Stop!";
        QTest::newRow("Arabic letter") << QStringLiteral("خطأ") << QStringLiteral("خطأ.");
        // An empty message has no last character to compare and stays empty.
        QTest::newRow("empty") << ""
                               << "";
    }
    void errorBoxText() {
        QFETCH(QString, message);
        // QTEST fetches the "shown" column itself, so there is no QFETCH for it.
        QTEST(Application::ErrorBoxText(message), "shown");
    }

    void errorAtStartShowsErrorBoxAndWindowGoesOn() {
        QVERIFY(WriteFile(
            iniPath(),
            "[Service]\r\nWebAddress=http://"
            "translate.google.com\r\n[Connection]\r\nNoProxy=0\r\nAddress=127.0.0.1\r\nPort=80a\r\n"));
        QStringList box;
        // Must come before ShowMainWindow, since the port "80a" raises the box while the window is
        // starting.
        AnswerNextBox(&box);
        auto form = ShowMainWindow(iniPath());
        // The box is recorded as its title followed by its text.
        QCOMPARE(box, QStringList({"Zarnovel", "'80a' is not a valid integer value."}));
        QVERIFY(form->isVisible());
        QTest::mouseClick(Find<QRadioButton>(form.get(), "rbChnToEng"), Qt::LeftButton);
        QCOMPARE(IniGetInteger(iniPath(), QStringLiteral("General"), QStringLiteral("Direction")), 1);
    }

    // A settings file that cannot be written costs nothing at start: no error box, and the stored
    // proxy is applied.
    void readOnlySettingsFileAtStart() {
        const QByteArray stored("[General]\r\nDirection=1\r\n[Service]\r\nWebAddress=http://"
                                "translate.google.com\r\n[Connection]\r\nNoProxy=0\r\nAddress=127.0.0.1\r\n"
                                "Port=3128\r\nUserName=ann\r\n");
        QVERIFY(WriteFile(iniPath(), stored));
        QVERIFY(QFile::setPermissions(iniPath(), QFile::ReadOwner | QFile::ReadGroup));
        QStringList box;
        // No box is expected; this is set up so that one which did appear would be recorded and
        // fail the comparison below.
        AnswerNextBox(&box);
        auto form = ShowMainWindow(iniPath());
        // Lets the event loop run, so that a box opened shortly after the start is still noticed.
        QTest::qWait(100);
        QCOMPARE(box, QStringList());
        VerifyDirection(*form, true);
        // NoProxy=0 turns the proxy on, and address, port and user name must arrive from the file
        // although it cannot be written.
        QCOMPARE(form->HTTP.Proxy.Server, QStringLiteral("127.0.0.1"));
        QCOMPARE(form->HTTP.Proxy.Port, 3128);
        QCOMPARE(form->HTTP.Proxy.Username, QStringLiteral("ann"));
        QCOMPARE(ReadFile(iniPath()), stored);
    }

    void failedDirectionWriteKeepsOneDirection_data() {
        QTest::addColumn<bool>("storedArabic");
        QTest::newRow("English to Arabic stored") << false;
        QTest::newRow("Arabic to English stored") << true;
    }
    // The click that cannot be stored shows the error and the window keeps showing the stored
    // direction everywhere; the buttons still answer and repaint.
    void failedDirectionWriteKeepsOneDirection() {
        QFETCH(bool, storedArabic);
        QVERIFY(WriteFile(iniPath(), storedArabic ? "[General]\nDirection=1\n" : "[General]\nDirection=0\n"));
        // On Unix the permission bits do not bind root, so this test relies on running as an
        // ordinary user.
        QVERIFY(QFile::setPermissions(iniPath(), QFile::ReadOwner));
        auto form = ShowMainWindow(iniPath());
        // Picks the button that is not checked, since a click on the checked one writes nothing:
        // with 1 stored that is rbEngToChn.
        auto* other = Find<QRadioButton>(form.get(), storedArabic ? "rbEngToChn" : "rbChnToEng");
        QStringList box;
        AnswerNextBox(&box);
        QTest::mouseClick(other, Qt::LeftButton);
        // Two entries are the title and text of one box. The check also ends the test before
        // last() is called on an empty list.
        QCOMPARE(box.size(), 2);
        QVERIFY2(box.last().startsWith("Unable to write to " + iniPath()), qPrintable(box.last()));
        // A radio button checks itself before it emits clicked, so after the failed write the
        // window has to put the old choice back.
        VerifyDirection(*form, storedArabic);
        QCOMPARE(Params.Direction, storedArabic ? TranslationDirection::ArabicToEnglish
                                                : TranslationDirection::EnglishToArabic);
        // The box opens while the click is still being handled, which must not leave a button
        // drawn as pressed.
        for (const char* name : {"rbEngToChn", "rbChnToEng"})
            QVERIFY(!Find<QRadioButton>(form.get(), name)->isDown());
        // QRect::right() is x + width - 1, so adding 5 gives the same 4 pixel gap as in
        // languageLabelsSitBesideTheirCaptions: x 10 and width 30 give 39 + 5 = 44.
        QCOMPARE(Find<QLabel>(form.get(), "labFromLang")->x(),
                 Find<QLabel>(form.get(), "labFrom")->geometry().right() + 5);
        // Once the file may be written, the same click is taken.
        QVERIFY(QFile::setPermissions(iniPath(), QFile::ReadOwner | QFile::WriteOwner));
        QTest::mouseClick(other, Qt::LeftButton);
        VerifyDirection(*form, !storedArabic);
    }

    void errorInClickShowsErrorBoxAndWindowStaysUsable() {
        // A plain file stands where the path needs a folder, so writing below it fails whatever
        // the account's permissions.
        const QString blocker = m_dir->filePath(QStringLiteral("not-a-folder"));
        QVERIFY(WriteFile(blocker, "x"));
        const QString unwritable = blocker + QStringLiteral("/Zarnovel.ini");
        // The start itself must pass without a box, as none is awaited until after it.
        auto form = ShowMainWindow(unwritable);
        QStringList box;
        AnswerNextBox(&box);
        QTest::mouseClick(Find<QRadioButton>(form.get(), "rbChnToEng"), Qt::LeftButton);
        // The path ends in 'i', which comes after '.', so a full stop follows it, in line with
        // errorBoxText.
        QCOMPARE(box, QStringList({"Zarnovel", "Unable to write to " + unwritable + "."}));
        QVERIFY(form->isVisible());
        VerifyDirection(*form, false);
        // The window still answers: the settings file can be moved and the direction stored.
        IniFileName = iniPath();
        // This button is already checked after the failed click, so it is the next click that
        // changes the direction and writes to the new IniFileName.
        QTest::mouseClick(Find<QRadioButton>(form.get(), "rbEngToChn"), Qt::LeftButton);
        QTest::mouseClick(Find<QRadioButton>(form.get(), "rbChnToEng"), Qt::LeftButton);
        QCOMPARE(IniGetInteger(iniPath(), QStringLiteral("General"), QStringLiteral("Direction")), 1);
        VerifyDirection(*form, true);
    }
};

// The class is defined in a .cpp file, so the moc output has to be included after it; without that
// the meta-object code is not linked in.
ZN_APPLICATION_TEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
