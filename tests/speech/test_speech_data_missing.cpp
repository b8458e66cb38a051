/*
 * Points the speech engine at an empty data folder and checks that the lack is reported in two
 * places: by SpeechData, which only looks at the folder, and by the loaded engine, which names a
 * problem and fails its jobs. initTestCase sets the environment variable for the whole process, so
 * it has to run before the module is loaded, as Qt Test ensures. EndWaiter passes the end of the
 * failed job from the callback to the test.
 */
#include "SpeechModule.h"
#include "speech/SpeechData.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <condition_variable>
#include <mutex>

namespace {
// Waits for the end of one job, on the engine's thread.
class EndWaiter : public SpeechListener {
public:
    void AudioStarted(quint64) override {}
    void VoiceChanged(quint64, const QString&, int) override {}
    void Sentence(quint64, int, int) override {}
    void Finished(quint64, SpeechEnd end, const QString& message) override {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_end = end;
            m_message = message;
        }
        m_changed.notify_all();
    }
    // Copies the end and the message out under the lock. On a timeout it returns false and leaves
    // both arguments as they were.
    bool Wait(SpeechEnd& end, QString& message) {
        std::unique_lock<std::mutex> hold(m_lock);
        if (!m_changed.wait_for(hold, std::chrono::seconds(20), [this] { return m_end.has_value(); }))
            return false;
        end = *m_end;
        message = m_message;
        return true;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::optional<SpeechEnd> m_end;
    QString m_message;
};
} // namespace

// The engine's data folder is empty, as without espeak-ng-data: the window's look at the folder and
// the engine itself both tell, and no job makes a file.
class TestSpeechDataMissing : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_data;
    QTemporaryDir m_dir;

private slots:
    void initTestCase() {
        // The data must be installed before the variable is set; otherwise the later check that it
        // is missing would pass without the empty folder having any part in it.
        QVERIFY(SpeechData::Installed());
        QVERIFY(QDir(m_data.path()).mkdir(QStringLiteral("espeak-ng-data")));
        // The variable names the folder above espeak-ng-data, not that folder itself, which is why
        // Folder() is expected to give the path with the name added.
        qputenv("ESPEAK_DATA_PATH", QFile::encodeName(m_data.path()));
    }

    void toldWithoutLoading() {
        QCOMPARE(SpeechData::Folder(), m_data.filePath(QStringLiteral("espeak-ng-data")));
        // The folder exists but holds nothing, so Installed() has to look at more than whether the
        // folder is there.
        QVERIFY(!SpeechData::Installed());
        QCOMPARE(SpeechData::Package, QStringLiteral("espeak-ng-data"));
    }

    void engineRefuses() {
        SpeechEngine* engine = LoadSpeechModule();
        QVERIFY(engine);
        QVERIFY(!engine->Problem().isEmpty());
        EndWaiter waiter;
        const QString file = m_dir.filePath(QStringLiteral("out.wav"));
        // A job given to an engine with a problem is still accepted and ends through Finished, so
        // callers need no second way to learn of the failure.
        engine->Save(1, {{QStringLiteral("Hello."), QStringLiteral("en-us"), 0}}, {}, file, &waiter);
        // Starts as Done, the opposite of what is expected, so the comparison below can only pass
        // on a value that came from the engine.
        SpeechEnd end = SpeechEnd::Done;
        QString message;
        QVERIFY(waiter.Wait(end, message));
        QCOMPARE(end, SpeechEnd::Failed);
        QCOMPARE(message, engine->Problem());
        QVERIFY(!QFile::exists(file));
    }
};

QTEST_GUILESS_MAIN(TestSpeechDataMissing)
#include "test_speech_data_missing.moc"
