/*
 * Sets a light or dark application palette, builds real windows under it and measures how well
 * their colours read. A data slot names the desktop, Desktop() turns the name into a palette, and
 * the test installs it, mostly before the window is created. VerifyReadable() walks a window's
 * widgets and judges palette roles, while two tests grab a widget and judge its pixels. The
 * palette belongs to the whole application, so initTestCase() keeps the first one and cleanup()
 * puts it back after each test.
 */
#include "MainWindowFixture.h"
#include "mainwindow/RichTextPane.h"
#include "options/frm_Options.h"
#include "platform/FormStyle.h"
#include "platform/Panel.h"
#include "shell/frm_About.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

// The windows take their colours from the desktop's palette: with a dark one nothing reads dark
// on dark, the described maroon and blue labels included.
class TestDesktopPalette : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QPalette m_original;

    // Nothing in this class writes the file: in each test the window starts from a path in a new,
    // empty folder.
    QString IniPath() const { return m_dir->filePath(QStringLiteral("Zarnovel.ini")); }

    // A dark desktop as GTK's Adwaita dark gives it to Qt.
    static QPalette DarkPalette() {
        // This constructor uses the one colour for both the window and the button face and derives
        // the other roles from it; the roles that matter here are then set by hand.
        QPalette dark(QColor(0x32, 0x32, 0x32));
        const QColor light(0xf0, 0xf0, 0xf0);
        for (const auto role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText})
            dark.setColor(role, light);
        dark.setColor(QPalette::Base, QColor(0x24, 0x24, 0x24));
        dark.setColor(QPalette::ToolTipBase, QColor(0x24, 0x24, 0x24));
        return dark;
    }

    static QPalette Desktop(const QString& name) {
        return name == QLatin1String("dark") ? DarkPalette() : QPalette(QColor(0xef, 0xef, 0xef));
    }

    // Every text of the window against what lies behind it: labels, check and radio buttons and
    // group titles on the window's colour, push and tool buttons on the button face, panes and
    // boxes on their base.
    static void VerifyReadable(QWidget* window) {
        // Labels, check and radio buttons and group titles are compared with this one colour,
        // taken from the window itself, not with their own palette's window role.
        const QColor face = window->palette().color(QPalette::Window);
        QStringList poor;
        // Notes each poor pair instead of failing at once, so one run reports all of the window's
        // unreadable texts with their colours and ratio.
        const auto check = [&poor](const QWidget* widget, const QColor& text, const QColor& behind) {
            const double ratio = ContrastRatio(text, behind);
            if (ratio < 4.5)
                poor << QStringLiteral("%1 %2 on %3: %4")
                            .arg(widget->objectName(), text.name(), behind.name())
                            .arg(ratio, 0, 'f', 2);
        };
        int texts = 0;
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            // Widgets that are hidden, or lie in a hidden parent, are not judged, so the window
            // has to be shown before this is called.
            if (!widget->isVisible())
                continue;
            const QPalette& palette = widget->palette();
            if (qobject_cast<QLabel*>(widget) || qobject_cast<QCheckBox*>(widget) ||
                qobject_cast<QRadioButton*>(widget) || qobject_cast<QGroupBox*>(widget)) {
                check(widget, palette.color(QPalette::WindowText), face);
            } else if (qobject_cast<QPushButton*>(widget) || qobject_cast<QToolButton*>(widget)) {
                check(widget, palette.color(QPalette::ButtonText), palette.color(QPalette::Button));
            } else if (qobject_cast<QTextEdit*>(widget) || qobject_cast<QLineEdit*>(widget)) {
                check(widget, palette.color(QPalette::Text), palette.color(QPalette::Base));
            } else {
                continue;
            }
            ++texts;
        }
        // Without this a window whose widgets were all hidden or of other kinds would pass with
        // nothing checked.
        QVERIFY(texts >= 3);
        QVERIFY2(poor.isEmpty(), qPrintable(poor.join(QStringLiteral("; "))));
    }

private slots:
    void initTestCase() { m_original = QApplication::palette(); }
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }
    void cleanup() {
        QApplication::setPalette(m_original);
        m_dir.reset();
    }

    void everyTextReads_data() {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QString>("window");
        for (const char* desktop : {"light", "dark"})
            for (const char* window : {"main window", "About box", "options dialog", "error box"})
                QTest::addRow("%s, %s", window, desktop) << desktop << window;
    }
    void everyTextReads() {
        QFETCH(QString, desktop);
        QFETCH(QString, window);
        // Set before any window is built, so this covers colours chosen at construction;
        // desktopTurnsDark covers a later change.
        QApplication::setPalette(Desktop(desktop));
        const QColor windowColour = Desktop(desktop).color(QPalette::Window);
        if (window == QLatin1String("main window")) {
            auto form = ShowMainWindow(IniPath());
            QCOMPARE(form->palette().color(QPalette::Window), windowColour);
            VerifyReadable(form.get());
        } else if (window == QLatin1String("About box")) {
            TfrmAbout about;
            about.show();
            QCOMPARE(about.palette().color(QPalette::Window), windowColour);
            VerifyReadable(&about);
        } else if (window == QLatin1String("options dialog")) {
            TfrmOptions options(IniPath());
            options.show();
            QCOMPARE(options.palette().color(QPalette::Window), windowColour);
            VerifyReadable(&options);
        } else {
            // The handler has to be in place before ShowException() is called, since the box is
            // modal and the call comes back only once accept() has closed it. The flag tells a box
            // that was checked from one that never came up.
            bool shown = false;
            OnNextModal<QMessageBox>([&shown, windowColour](QMessageBox* box) {
                shown = true;
                QCOMPARE(box->palette().color(QPalette::Window), windowColour);
                VerifyReadable(box);
                box->accept();
            });
            Application::ShowException(QStringLiteral("Unable to write to /tmp/x"));
            QVERIFY(shown);
        }
        // The described button face is the desktop's window colour.
        QCOMPARE(TPanel::BtnFace(), windowColour);
    }

    // On a light desktop the labels keep the described colours; on a dark one they keep their
    // hue and turn light.
    void labelColours_data() {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QColor>("described");
        for (const char* desktop : {"light", "dark"}) {
            QTest::addRow("Label1, %s", desktop) << desktop << "Label1" << QColor(0, 0, 255);
            for (const char* label : {"labFrom", "labFromLang", "labTo", "labToLang"})
                QTest::addRow("%s, %s", label, desktop) << desktop << label << QColor(128, 0, 0);
        }
    }
    void labelColours() {
        QFETCH(QString, desktop);
        QFETCH(QString, label);
        QFETCH(QColor, described);
        QApplication::setPalette(Desktop(desktop));
        auto form = ShowMainWindow(IniPath());
        const QColor shown =
            Find<QLabel>(form.get(), label.toLatin1().constData())->palette().color(QPalette::WindowText);
        if (desktop == QLatin1String("light")) {
            QCOMPARE(shown, described);
        } else {
            // Maroon has hue 0 and lightness 64, blue has hue 240. A label turned plain white or
            // grey would have hue -1 and fail the first check; one left at the described colour
            // would fail the second.
            QCOMPARE(shown.hslHue(), described.hslHue());
            QVERIFY(shown.lightness() > described.lightness());
        }
    }

    // A desktop that turns dark while the window is open.
    void desktopTurnsDark() {
        auto form = ShowMainWindow(IniPath());
        QApplication::setPalette(DarkPalette());
        // Lets the window handle whatever the palette change has queued before its colours are
        // read.
        QCoreApplication::processEvents();
        VerifyReadable(form.get());
        QApplication::setPalette(Desktop(QStringLiteral("light")));
        QCoreApplication::processEvents();
        // Back on light the maroon has to be exact again: a window that worked from its last shown
        // colour, not from the described one, could end up with another.
        QCOMPARE(Find<QLabel>(form.get(), "labFrom")->palette().color(QPalette::WindowText),
                 QColor(128, 0, 0));
    }

    // What the window draws: the caption's letters stand out from the dark window.
    void drawnLabelReadsOnDark() {
        QApplication::setPalette(DarkPalette());
        auto form = ShowMainWindow(IniPath());
        auto* caption = Find<QLabel>(form.get(), "labFrom");
        const QImage shot = caption->grab().toImage();
        // 1 is the ratio of two equal colours, the lowest there is. The best pixel counts, because
        // the background itself and the smoothed edges of the letters stand out less than the full
        // strokes.
        double best = 1;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                best = std::max(best,
                                ContrastRatio(shot.pixelColor(x, y), DarkPalette().color(QPalette::Window)));
        QVERIFY2(best >= 4.5, qPrintable(QString::number(best)));
    }

    // The checked direction is plain on any desktop: the mark in the checked button is drawn in
    // the desktop's highlight colour, which the unchecked one shows nowhere; also after the
    // desktop turns dark while the window is open.
    void checkedDirectionInHighlightColour_data() {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<bool>("turnsDark");
        QTest::newRow("light") << "light" << false;
        QTest::newRow("dark") << "dark" << false;
        QTest::newRow("turns dark while open") << "light" << true;
    }
    void checkedDirectionInHighlightColour() {
        QFETCH(QString, desktop);
        QFETCH(bool, turnsDark);
        const QColor highlight(0x35, 0x84, 0xe4);
        // Applied to each palette that is installed: neither Desktop() nor DarkPalette() sets this
        // highlight, so the second setPalette() would lose it otherwise.
        const auto withHighlight = [&highlight](QPalette palette) {
            palette.setColor(QPalette::Highlight, highlight);
            return palette;
        };
        QApplication::setPalette(withHighlight(Desktop(desktop)));
        auto form = ShowMainWindow(IniPath());
        if (turnsDark) {
            QApplication::setPalette(withHighlight(DarkPalette()));
            QCoreApplication::processEvents();
        }
        // No focus frame, which is drawn in the highlight colour too.
        Find<QPushButton>(form.get(), "btnHelp")->setFocus();
        // Counts pixels near the highlight's hue. The colour 0x3584e4 has a hue of about 212 and a
        // saturation of about 195 out of 255, so hues from about 200 to 224 count, and blends with
        // the background count too while their saturation is 100 or more. Greys have saturation 0
        // and drop out.
        const auto highlighted = [&highlight](QWidget* button) {
            const QImage shot = button->grab().toImage();
            int pixels = 0;
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x) {
                    const QColor colour = shot.pixelColor(x, y);
                    pixels +=
                        colour.hslSaturation() >= 100 && std::abs(colour.hslHue() - highlight.hslHue()) <= 12;
                }
            return pixels;
        };
        auto* checked = Find<QRadioButton>(form.get(), "rbEngToChn");
        // The test sets no direction, so this is the one the window starts with; the pixel counts
        // below mean nothing unless it is checked.
        QVERIFY(checked->isChecked());
        QVERIFY2(highlighted(checked) >= 4, qPrintable(QString::number(highlighted(checked))));
        QCOMPARE(highlighted(Find<QRadioButton>(form.get(), "rbChnToEng")), 0);
        QCOMPARE(checked->palette().color(QPalette::WindowText),
                 QApplication::palette().color(QPalette::WindowText));
    }

    void readableColourKeepsReadableOnes_data() {
        // Some pairs may stay as they are and others must move, and not all the same way: yellow
        // on white can only get darker, blue on black only lighter, and the two greys, 128 on 120,
        // start almost equal.
        QTest::addColumn<QColor>("described");
        QTest::addColumn<QColor>("background");
        QTest::newRow("maroon on light grey") << QColor(128, 0, 0) << QColor(0xef, 0xef, 0xef);
        QTest::newRow("blue on white") << QColor(0, 0, 255) << QColor(Qt::white);
        QTest::newRow("maroon on dark grey") << QColor(128, 0, 0) << QColor(0x32, 0x32, 0x32);
        QTest::newRow("blue on black") << QColor(0, 0, 255) << QColor(Qt::black);
        QTest::newRow("yellow on white") << QColor(255, 255, 0) << QColor(Qt::white);
        QTest::newRow("grey on mid grey") << QColor(128, 128, 128) << QColor(120, 120, 120);
    }
    void readableColourKeepsReadableOnes() {
        QFETCH(QColor, described);
        QFETCH(QColor, background);
        const QColor shown = ReadableOn(described, background);
        QVERIFY(ContrastRatio(shown, background) >= 4.5);
        // A colour that already reaches 4.5 has to come back unchanged, not merely readable.
        if (ContrastRatio(described, background) >= 4.5)
            QCOMPARE(shown, described);
    }
};

ZN_APPLICATION_TEST_MAIN(TestDesktopPalette)
#include "test_desktop_palette.moc"
