#include "MainWindowFixture.h"
#include "mainwindow/RichTextPane.h"
#include "settings/IniAccess.h"

#include <QScreen>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

// The main window keeps its size, place, maximised state and text size in [Window] of the
// settings file, and takes them back at the next start where the screen still shows it.
class TestWindowPlace : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;

    QString IniPath() const { return m_dir->filePath(QStringLiteral("Zarnovel.ini")); }
    QString Window(const char* key) const {
        return IniGetString(IniPath(), QStringLiteral("Window"), QString::fromLatin1(key));
    }
    static QRect Available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    // Centred as the frame allows: the window is placed by its client size.
    static void VerifyCentred(const TfrmMain& form) {
        const QPoint off = form.frameGeometry().center() - Available().center();
        QVERIFY2(off.manhattanLength() <= 4,
                 qPrintable(QStringLiteral("at %1, %2").arg(form.x()).arg(form.y())));
    }

    // A close that cannot store the place: no box, the window closes, the file stays as it was
    // (unless `before` is empty), and the next start opens at the described size.
    void VerifyCloseWithoutBox(const QString& iniPath, const QByteArray& before) {
        auto form = ShowMainWindow(iniPath);
        form->setGeometry(40, 30, 700, 560);
        form->SetTextSize(20);
        QStringList box;
        AnswerNextBox(&box);
        QVERIFY(form->close());
        QTest::qWait(200);
        QCOMPARE(box, QStringList());
        QVERIFY(!form->isVisible());
        if (!before.isEmpty())
            QCOMPARE(ReadFile(iniPath), before);
        // As a second start finds it: the first window has ended, its files closed.
        form.reset();
        form = ShowMainWindow(iniPath);
        QCOMPARE(form->size(), QSize(528, 545));
        QCOMPARE(form->TextSize(), 14);
    }

private slots:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }
    void cleanup() { m_dir.reset(); }

    void firstStartOpensCentredAtTheDescribedSize() {
        auto form = ShowMainWindow(IniPath());
        QCOMPARE(form->size(), QSize(528, 545));
        VerifyCentred(*form);
        QVERIFY(!QFile::exists(IniPath()));
        QVERIFY(form->close());
        QCOMPARE(Window("Left"), QString::number(form->geometry().x()));
        QCOMPARE(Window("Top"), QString::number(form->geometry().y()));
        QCOMPARE(Window("Width"), "528");
        QCOMPARE(Window("Height"), "545");
        QCOMPARE(Window("Maximized"), "0");
        QCOMPARE(Window("TextSize"), "14");
    }

    void restoredAtTheNextStart_data() {
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<int>("largerSteps");
        QTest::newRow("moved and resized") << QRect(30, 40, 700, 555) << false << 0;
        QTest::newRow("maximised") << QRect(50, 20, 600, 530) << true << 0;
        QTest::newRow("larger text") << QRect(10, 10, 528, 545) << false << 3;
        QTest::newRow("smaller text, maximised") << QRect(10, 10, 640, 545) << true << -2;
    }
    void restoredAtTheNextStart() {
        QFETCH(QRect, geometry);
        QFETCH(bool, maximized);
        QFETCH(int, largerSteps);
        auto form = ShowMainWindow(IniPath());
        QApplication::setActiveWindow(form.get());
        form->setGeometry(geometry);
        if (maximized) {
            form->showMaximized();
            QTRY_VERIFY(form->isMaximized());
        }
        auto* source = Find<RichTextPane>(form.get(), "E1");
        for (int step = 0; step < qAbs(largerSteps); ++step)
            QTest::keyClick(source, largerSteps > 0 ? Qt::Key_Plus : Qt::Key_Minus, Qt::ControlModifier);
        // A second start reads what the first one left.
        QVERIFY(form->close());
        form.reset();
        form = ShowMainWindow(IniPath());
        QCOMPARE(form->isMaximized(), maximized);
        QCOMPARE(form->TextSize(), 14 + largerSteps);
        for (const char* pane : {"E1", "e2"})
            QCOMPARE(Find<RichTextPane>(form.get(), pane)->font().pixelSize(), 14 + largerSteps);
        // A maximised window returns to the remembered normal place.
        if (maximized)
            QCOMPARE(form->frameGeometry(), Available());
        QCOMPARE(maximized ? form->normalGeometry() : form->geometry(), geometry);
    }

    // The place is kept only where a screen still shows the middle of the window's top edge.
    void placeOffEveryScreen_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("screen gone to the right") << QByteArray("Left=5000\nTop=100\n");
        QTest::newRow("title above the screen") << QByteArray("Left=100\nTop=-400\n");
        QTest::newRow("left of the screen") << QByteArray("Left=-900\nTop=100\n");
    }
    void placeOffEveryScreen() {
        QFETCH(QByteArray, stored);
        QVERIFY(WriteFile(IniPath(), "[Window]\n" + stored + "Width=600\nHeight=530\n"));
        auto form = ShowMainWindow(IniPath());
        QCOMPARE(form->size(), QSize(600, 530));
        VerifyCentred(*form);
    }

    void storedValuesOutOfRange_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("textSize");
        QTest::newRow("larger than the screen")
            << QByteArray("Left=0\nTop=0\nWidth=5000\nHeight=4000\n") << Available().size() << 14;
        QTest::newRow("smaller than the minimum")
            << QByteArray("Left=0\nTop=0\nWidth=100\nHeight=100\n") << QSize(528, 520) << 14;
        QTest::newRow("not numbers") << QByteArray("Left=a\nTop=b\nWidth=wide\nHeight=\nTextSize=big\n")
                                     << QSize(528, 545) << 14;
        QTest::newRow("no height") << QByteArray("Left=0\nTop=0\nWidth=700\n") << QSize(528, 545) << 14;
        QTest::newRow("huge text") << QByteArray("TextSize=500\n") << QSize(528, 545) << 72;
        QTest::newRow("tiny text") << QByteArray("TextSize=2\n") << QSize(528, 545) << 8;
        QTest::newRow("negative text") << QByteArray("TextSize=-20\n") << QSize(528, 545) << 14;
        QTest::newRow("maximised, no size") << QByteArray("Maximized=1\n") << QSize() << 14;
    }
    void storedValuesOutOfRange() {
        QFETCH(QByteArray, stored);
        QFETCH(QSize, size);
        QFETCH(int, textSize);
        QVERIFY(WriteFile(IniPath(), "[Window]\n" + stored));
        auto form = ShowMainWindow(IniPath());
        if (size.isValid())
            QCOMPARE(form->size(), size);
        else
            QCOMPARE(form->frameGeometry(), Available());
        QCOMPARE(form->TextSize(), textSize);
        QCOMPARE(Find<RichTextPane>(form.get(), "e2")->font().pixelSize(), textSize);
    }

    // Storing the place changes only [Window]; the other settings keep their lines.
    void storingLeavesTheOtherSettings() {
        const QByteArray before("[General]\r\nDirection=1\r\n[Connection]\r\nNoProxy=1\r\n");
        QVERIFY(WriteFile(IniPath(), before));
        auto form = ShowMainWindow(IniPath());
        form->setGeometry(20, 30, 600, 550);
        QVERIFY(form->close());
        QCOMPARE(ReadFile(IniPath()), before + "[Window]\r\nLeft=20\r\nTop=30\r\nWidth=600\r\nHeight=550\r\n"
                                               "Maximized=0\r\nTextSize=14\r\n");
    }

    // A close that changes nothing writes nothing: the file keeps even the blanks of its values.
    void unchangedPlaceIsNotWrittenAgain() {
        const QByteArray stored(
            "[Window]\nLeft=40\nTop=30\nWidth= 600\nHeight=550\nMaximized=0\nTextSize=14\n");
        QVERIFY(WriteFile(IniPath(), stored));
        auto form = ShowMainWindow(IniPath());
        QCOMPARE(form->geometry(), QRect(40, 30, 600, 550));
        QVERIFY(form->close());
        QCOMPARE(ReadFile(IniPath()), stored);
    }

    void unwritableFileCostsOnlyThePlace() {
        const QByteArray before("[General]\nDirection=1\n");
        QVERIFY(WriteFile(IniPath(), before));
        QVERIFY(QFile::setPermissions(IniPath(), QFile::ReadOwner | QFile::ReadGroup));
        VerifyCloseWithoutBox(IniPath(), before);
    }

    void settingsFolderThatCannotBeMade() {
        const QString blocker = m_dir->filePath(QStringLiteral("not-a-folder"));
        QVERIFY(WriteFile(blocker, "x"));
        VerifyCloseWithoutBox(blocker + QStringLiteral("/Zarnovel.ini"), QByteArray("<missing>"));
    }

    // The disk fills in the middle of the write. What the file then holds is the profile layer's
    // affair; the window closes without a box and starts again.
    void writeFailsPartWay() {
        // The history and the panes, which the same limit stops with a box of their own, are off.
        const QByteArray before("[General]\nDirection=1\n[History]\nKeep=0\nRestorePanes=0\n");
        QVERIFY(WriteFile(IniPath(), before));
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &old) == 0);
        rlimit small = old;
        small.rlim_cur = before.size() + 16;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
        VerifyCloseWithoutBox(IniPath(), QByteArray());
        QVERIFY(setrlimit(RLIMIT_FSIZE, &old) == 0);
        std::signal(SIGXFSZ, SIG_DFL);
    }
};

ZN_APPLICATION_TEST_MAIN(TestWindowPlace)
#include "test_window_place.moc"
