#include "MainWindowFixture.h"
#include "core/TranslationDirection.h"
#include "dictionary/Dictionary.h"
#include "history/HistoryStore.h"
#include "mainwindow/RichTextPane.h"
#include "mainwindow/WindowBus.h"
#include "settings/IniAccess.h"
#include "support/StandInDictServer.h"
#include "support/StandInService.h"
#include "translation/ServiceRequest.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

// Translate takes the direction from the text's first strong letter when it is plainly of the
// other language, whichever way the text came: the button, the keys, a swap of the panes, or a
// text handed in from another program (the bus's own entry, WindowBus::TakeText). The service,
// the proxy it is reached through and the dictionary are loopback stand-ins.
class TestDirectionFromText : public QObject {
    Q_OBJECT

public:
    // Q_ENUM makes the routes usable as a test data column and lets a failure print their names.
    enum How { Button, Keys, Swap, Handed };
    Q_ENUM(How)

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<StandInService> m_service;
    std::unique_ptr<StandInDictServer> m_dictionary;
    std::unique_ptr<TfrmMain> m_form;

    QString IniPath() const { return m_dir->filePath(QStringLiteral("Zarnovel.ini")); }
    RichTextPane* Source() const { return Find<RichTextPane>(m_form.get(), "E1"); }
    RichTextPane* Result() const { return Find<RichTextPane>(m_form.get(), "e2"); }
    QString Label(const char* name) const { return Find<QLabel>(m_form.get(), name)->text(); }

    void Start(int direction, const QString& option) {
        QVERIFY(WriteFile(IniPath(),
                          QStringLiteral("[General]\nDirection=%1\n%2\n[Service]\nWebAddress=http://"
                                         "translate.google.com\n[Connection]\nNoProxy=0\nAddress=127.0.0.1\n"
                                         "Port=%3\n[Dictionary]\nServers=%4\n")
                              .arg(direction)
                              .arg(option)
                              .arg(m_service->port())
                              .arg(m_dictionary->url())
                              .toUtf8()));
        m_form = ShowMainWindow(IniPath());
        QApplication::setActiveWindow(m_form.get());
    }

    // Expects the service's answer to be queued already. Each route ends in what a user or another
    // program would do, not in a direct call that names a direction.
    void Translate(How how, const QString& text) {
        switch (how) {
        case Button:
            Source()->SetBodyText(text);
            QTest::mouseClick(Find<QPushButton>(m_form.get(), "btnTranslate"), Qt::LeftButton);
            break;
        case Keys:
            Source()->SetBodyText(text);
            Source()->setFocus();
            QTest::keyClick(Source(), Qt::Key_Return, Qt::ControlModifier);
            break;
        case Swap:
            // The other pane's text comes up; the direction stays as it was until Translate.
            Source()->SetBodyText(QStringLiteral("before the swap"));
            Result()->SetBodyText(text);
            QTest::mouseClick(Find<QToolButton>(m_form.get(), "btnSwap"), Qt::LeftButton);
            // Shows that the swap itself moved the text. Otherwise the English placeholder would
            // be what Translate sends.
            QCOMPARE(Source()->GetBodyText(), text);
            QTest::mouseClick(Find<QPushButton>(m_form.get(), "btnTranslate"), Qt::LeftButton);
            break;
        case Handed: {
            // No button is pressed on this route: TakeText starts the translation. The bus is gone
            // at the end of this block, so the translation has to finish without it.
            WindowBus bus(*m_form);
            QCOMPARE(bus.TakeText(text), QString());
            break;
        }
        }
        // The request is awaited first, since the idle check below could pass before the
        // translation has begun.
        QVERIFY(m_service->waitForRequests(1, 5000));
        QTRY_VERIFY(!m_form->IsTranslating() && !m_form->IsLookingUp());
    }

private slots:
    // Qt Test runs this before each data row, so the first request and the dictionary's received
    // text belong to that row alone.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_service = std::make_unique<StandInService>();
        m_dictionary = std::make_unique<StandInDictServer>();
        m_dictionary->addClientReply();
        // 552 is the DICT protocol's reply for a word that is not found, so lookups end without a
        // definition.
        for (int i = 0; i < 4; ++i)
            m_dictionary->addReply("552 no match\r\n");
    }
    void cleanup() {
        // The window goes first, while the servers it talks to and the folder with its ini file
        // still exist.
        m_form.reset();
        m_dictionary.reset();
        m_service.reset();
        m_dir.reset();
    }

    void followsTheText_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("option");
        QTest::addColumn<How>("how");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fromArabic");
        const QString arabic = QStringLiteral("كتاب");
        // Left empty, so the ini has no DirectionFromText line and these rows test the option's
        // default.
        const QString on;
        const QString off = QStringLiteral("DirectionFromText=0");
        QTest::newRow("English, English chosen") << 0 << on << Button << "book" << false;
        QTest::newRow("Arabic, English chosen") << 0 << on << Button << arabic << true;
        QTest::newRow("English, Arabic chosen") << 1 << on << Button << "book" << false;
        QTest::newRow("Arabic, Arabic chosen") << 1 << on << Button << arabic << true;
        QTest::newRow("the option set to 1")
            << 0 << QStringLiteral("DirectionFromText=1") << Button << arabic << true;
        // Digits and signs are not strong letters, so the stored direction decides: 0 stays
        // English here, and the same text with 1 stays Arabic below.
        QTest::newRow("digits only keep English") << 0 << on << Button << "2024 - 42%" << false;
        QTest::newRow("Arabic-Indic digits only keep English")
            << 0 << on << Button << QStringLiteral("٢٠٢٤ ٤٢") << false;
        QTest::newRow("digits only keep Arabic") << 1 << on << Button << "2024 - 42%" << true;
        // The digits, the space and the quotation mark are passed over; the first strong letter is
        // Arabic, so 0 turns to 1 although an English word follows.
        QTest::newRow("mixed, Arabic letter first")
            << 0 << on << Button << QStringLiteral("12 «كتاب» book") << true;
        QTest::newRow("mixed, English letter first")
            << 1 << on << Button << QStringLiteral("(book) كتاب") << false;
        // The Cyrillic letter is strong but belongs to neither language. It ends the search, so
        // the Arabic word after it does not count and 0 stays.
        QTest::newRow("first strong letter of neither script")
            << 0 << on << Button << QStringLiteral("книга كتاب") << false;
        QTest::newRow("the keys") << 0 << on << Keys << arabic << true;
        QTest::newRow("after a swap") << 0 << on << Swap << arabic << true;
        QTest::newRow("a handed English selection") << 1 << on << Handed << "the book" << false;
        QTest::newRow("a handed Arabic text") << 0 << on << Handed << arabic << true;
        QTest::newRow("option off: Arabic as English") << 0 << off << Button << arabic << false;
        QTest::newRow("option off: after a swap") << 0 << off << Swap << arabic << false;
        QTest::newRow("option off: a handed text") << 1 << off << Handed << "the book" << true;
    }
    void followsTheText() {
        QFETCH(int, stored);
        QFETCH(QString, option);
        QFETCH(How, how);
        QFETCH(QString, text);
        QFETCH(bool, fromArabic);
        Start(stored, option);
        m_service->enqueueTranslation(QStringLiteral("translated"));
        Translate(how, text);
        QCOMPARE(Result()->GetBodyText(), QStringLiteral("translated"));

        const QByteArray request = m_service->requests().first();
        // For "book" the request must hold "&text=book&sl=en&tl=ar"; matching it as one piece ties
        // the languages to this text.
        QVERIFY2(
            request.contains("&text=" + FormEncode(text) + (fromArabic ? "&sl=ar&tl=en" : "&sl=en&tl=ar")),
            request.constData());
        QCOMPARE(Label("labFromLang"), fromArabic ? QStringLiteral("Arabic") : QStringLiteral("English"));
        QCOMPARE(Label("labToLang"), fromArabic ? QStringLiteral("English") : QStringLiteral("Arabic"));
        // In this window rbChnToEng stands for Arabic to English and rbEngToChn for English to
        // Arabic.
        QVERIFY(Find<QRadioButton>(m_form.get(), fromArabic ? "rbChnToEng" : "rbEngToChn")->isChecked());
        QCOMPARE(Source()->layoutDirection(), fromArabic ? Qt::RightToLeft : Qt::LeftToRight);
        QCOMPARE(Result()->layoutDirection(), fromArabic ? Qt::LeftToRight : Qt::RightToLeft);
        QCOMPARE(IniGetString(IniPath(), QStringLiteral("General"), QStringLiteral("Direction")),
                 QString::number(fromArabic ? 1 : 0));
        // The dictionary and the history take the same direction as the service.
        const QByteArray received = m_dictionary->received();
        QVERIFY2(!received.contains(fromArabic ? "DEFINE fd-eng-ara " : "DEFINE fd-ara-eng "),
                 received.constData());
        // Only a text fit for the dictionary and with a direction of its own must have been looked
        // up. The check above holds for the other rows too: the opposite dictionary is not asked.
        if (IsDictionaryText(text) && DirectionOfText(text))
            QVERIFY2(received.contains(fromArabic ? "DEFINE fd-ara-eng " : "DEFINE fd-eng-ara "),
                     received.constData());
        HistoryStore history;
        QVERIFY(history.Open());
        QList<HistoryEntry> entries;
        // Polled, because the entry may arrive after the window is idle. A failed search counts as
        // an empty list and is tried again. Exactly one entry is expected, so the row must start
        // with an empty history.
        QTRY_VERIFY((entries = history.Search(QString()).value_or(QList<HistoryEntry>())).size() == 1);
        QCOMPARE(entries.first().source, text);
        QCOMPARE(entries.first().direction, fromArabic ? 1 : 0);
    }

    // The turn is a click on the other button: the stored direction is written before the
    // request leaves, and the next translation of the same language leaves it alone.
    void turnIsStoredAtOnceAndOnce() {
        Start(0, QString());
        // With a stall in place of an answer, the ini is read while the translation is still
        // pending, so the 1 cannot come from a step taken on completion.
        m_service->enqueueStall();
        Source()->SetBodyText(QStringLiteral("كتاب"));
        QTest::mouseClick(Find<QPushButton>(m_form.get(), "btnTranslate"), Qt::LeftButton);
        QVERIFY(m_service->waitForRequests(1, 5000));
        QCOMPARE(IniGetString(IniPath(), QStringLiteral("General"), QStringLiteral("Direction")),
                 QStringLiteral("1"));
        m_form->CancelTranslation();
        QTRY_VERIFY(!m_form->IsTranslating());
        // With the file gone, a second write of the direction would make it appear again. The
        // window already stands at Arabic, so the next Arabic word must not write.
        QVERIFY(QFile::remove(IniPath()));
        m_service->enqueueTranslation(QStringLiteral("translated"));
        Translate(Button, QStringLiteral("قلم"));
        QVERIFY(!QFileInfo::exists(IniPath()));
        // Index 0 is the stalled request, so index 1 is the one sent after the file was removed.
        QVERIFY(m_service->requests().at(1).contains("&sl=ar&tl=en"));
    }
};

ZN_APPLICATION_TEST_MAIN(TestDirectionFromText)
#include "test_direction_from_text.moc"
