/*
 * Saves a long text as sound in a child process whose files may not grow beyond 64 KiB, and checks
 * that the job fails with the system's reason while an earlier file of that name survives. The
 * limit and the engine stay in the child; the parent gets a list of strings back and then inspects
 * the folder. EndWaiter turns the engine's callback on another thread into a result that the child
 * can wait for.
 */
#include "SpeechModule.h"
#include "support/ChildProcess.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <condition_variable>
#include <mutex>

namespace {
class EndWaiter : public SpeechListener {
public:
    void AudioStarted(quint64) override {}
    void VoiceChanged(quint64, const QString&, int) override {}
    void Sentence(quint64, int, int) override {}
    void Finished(quint64, SpeechEnd end, const QString& message) override {
        {
            // The end and its message are set under one lock, so a waiting Outcome() sees both or
            // neither. The lock is released before the notification, so the woken thread can take
            // it at once.
            std::lock_guard<std::mutex> hold(m_lock);
            m_end = end;
            m_message = message;
        }
        m_changed.notify_all();
    }
    QStringList Outcome() {
        std::unique_lock<std::mutex> hold(m_lock);
        // The condition is tested before any waiting, so an end that came earlier is not missed.
        // After 20 seconds without one, the list holds a single entry instead of two.
        if (!m_changed.wait_for(hold, std::chrono::seconds(20), [this] { return m_end.has_value(); }))
            return {QStringLiteral("<no end>")};
        return {*m_end == SpeechEnd::Done ? QStringLiteral("done") : QStringLiteral("not done"), m_message};
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::optional<SpeechEnd> m_end;
    QString m_message;
};
} // namespace

// Save as sound runs out of room in the middle of the file: it says why, and the file that was
// there before stays whole.
class TestSoundFileLimit : public QObject {
    Q_OBJECT

private slots:
    void fileTooLarge() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("speech.wav"));
        QFile earlier(file);
        QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("earlier") == 7);
        earlier.close();
        QString text;
        // 20 sentences of 12 words give 240 words of speech, whose samples need far more room than
        // 65536 bytes, so the limit is met while the file is being written.
        for (int i = 0; i < 20; ++i)
            text += QStringLiteral("The weather is fine today and we will walk to the river. ");
        // The module is loaded in the child only: its engine's thread is the child's own.
        const QStringList outcome = RunUnderFileSizeLimit(64 * 1024, [&] {
            SpeechEngine* engine = LoadSpeechModule();
            if (!engine)
                return QStringList{QStringLiteral("<no module>")};
            EndWaiter waiter;
            // The waiter is handed over by address and called from the engine's thread, so it has
            // to live until the job has ended; Outcome() waits for that.
            engine->Save(1, {{text, QStringLiteral("en-us"), 0}}, {}, file, &waiter);
            return waiter.Outcome();
        });
        // value() gives an empty string for an entry that is not there, so the short lists "<no
        // module>" and "<no end>" fail the comparison instead of reading past the end.
        QCOMPARE(outcome.value(0), QStringLiteral("not done"));
        QVERIFY2(outcome.value(1).contains(QStringLiteral("File too large")), qPrintable(outcome.join(' ')));
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("earlier"));
        // The old content shows that the target was not overwritten, and the listing shows that no
        // second visible file, such as a half-written one, was left beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("speech.wav")});
    }
};

QTEST_GUILESS_MAIN(TestSoundFileLimit)
#include "test_sound_file_limit.moc"
