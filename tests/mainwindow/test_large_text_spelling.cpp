#include "MainWindowFixture.h"
#include "mainwindow/PaneSpelling.h"
#include "mainwindow/RichTextPane.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

// The spelling of the longest text a pane opens, in a program of its own: it takes some seconds.
namespace {

#ifdef __SANITIZE_ADDRESS__
constexpr qint64 LongestLayoutStepMs = 1000;
#else
constexpr qint64 LongestLayoutStepMs = 250;
#endif

QString Underlined(const PaneSpelling& spelling) {
    QStringList words;
    for (const QTextCursor& cursor : spelling.Underlined())
        words << cursor.selectedText();
    return words.join(QLatin1Char(' '));
}

QString MiBOfText(int paragraphs) {
    QString text;
    const QString line = QStringLiteral("The translation of a long text is chekced while typing. "
                                        "الكتاب في المدرسة كبير وجميل جدا\n");
    text.reserve(paragraphs * line.size());
    for (int i = 0; i < paragraphs; ++i)
        text += line;
    return text;
}

} // namespace

class TestLargeTextSpelling : public QObject {
    Q_OBJECT
private slots:
    void largeTextCheckedInTheBackground();

private:
    void Start();

    QTemporaryDir m_dir;
    std::unique_ptr<TfrmMain> m_form;
    RichTextPane* m_source = nullptr;
    PaneSpelling* m_spelling = nullptr;
};

void TestLargeTextSpelling::Start() {
    const QString ini = m_dir.filePath(QStringLiteral("Zarnovel.ini"));
    QVERIFY(WriteFile(ini, QByteArray()));
    m_form = ShowMainWindow(ini);
    m_source = Find<RichTextPane>(m_form.get(), "E1");
    m_spelling = m_source->findChild<PaneSpelling*>();
    QVERIFY(m_spelling);
}

// A 64 MiB text, the most a pane opens: the window answers throughout its check, which goes in
// many batches, and the last paragraph's misspelling is found.
void TestLargeTextSpelling::largeTextCheckedInTheBackground() {
    Start();
    QString text = MiBOfText(64 * 1024 * 1024 / 2 / 90);
    text += QStringLiteral("The last line has a mispeled word.");
    m_source->SetBodyText(text);
    QSignalSpy checked(m_spelling, &PaneSpelling::checked);
    QElapsedTimer tick;
    tick.start();
    qint64 longestWait = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] { longestWait = std::max(longestWait, tick.restart()); });
    ticker.start(5);
    QTRY_VERIFY_WITH_TIMEOUT(m_spelling->IsIdle(), 60000);
    ticker.stop();
    // The pane lays a text this long out in steps of about 50 ms of its own, now and then a longer
    // one, and more under the sanitizers' allocator; a check on the GUI thread would hold it for
    // seconds.
    QVERIFY2(longestWait <= LongestLayoutStepMs,
             qPrintable(QStringLiteral("the window waited %1 ms").arg(longestWait)));
    QVERIFY(checked.count() > 100);
    m_source->moveCursor(QTextCursor::End);
    m_source->ensureCursorVisible();
    QTRY_VERIFY_WITH_TIMEOUT(Underlined(*m_spelling).endsWith(QStringLiteral("chekced mispeled")), 5000);
}

ZN_APPLICATION_TEST_MAIN(TestLargeTextSpelling)
#include "test_large_text_spelling.moc"
