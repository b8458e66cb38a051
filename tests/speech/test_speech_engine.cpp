/*
 * Runs the real speech engine without a window, and measures what it produces: the samples in WAV
 * files, and the voices, sentences and ends it reports. Most tests go through Speaker, whose
 * signals are recorded by QSignalSpy while its wait() runs an event loop. The stop test calls the
 * engine directly with a Recorder, which needs no event loop. All tests share the one engine
 * loaded in initTestCase, and those that play aloud first start a sound server or point to none.
 */
#include "SpeechModule.h"
#include "speech/Speaker.h"
#include "support/SoundServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <array>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>

// Lets QSignalSpy keep the enum in a QVariant, from which value<SpeechEnd>() takes it back.
Q_DECLARE_METATYPE(SpeechEnd)

namespace {
struct Wave {
    int sampleRate = 0;
    QList<qint16> samples;
    // 44100 samples at a rate of 22050 make 2 seconds. A rate of 0 gives 0 instead of a division
    // by zero.
    double Seconds() const { return sampleRate ? double(samples.size()) / sampleRate : 0; }
    // The root of the mean square: samples 300 and -400 give the root of 125000, about 354.
    // Opposite signs do not cancel out as they would in a plain mean. The sum is a double because
    // two squares of -32768 already exceed a 32-bit int.
    double Loudness() const {
        double sum = 0;
        for (qint16 sample : samples)
            sum += double(sample) * sample;
        return samples.isEmpty() ? 0 : std::sqrt(sum / samples.size());
    }
};

// Reads a 16-bit mono PCM file as the engine writes it; nothing when it is not one.
std::optional<Wave> ReadWave(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // Anything shorter than the 44-byte header is refused first, so the copy below cannot read
    // past the end.
    if (bytes.size() < 44)
        return std::nullopt;
    // The header copied out: the compiler cannot then take the bytes for an empty array's.
    std::array<char, 44> header{};
    std::memcpy(header.data(), bytes.constData(), header.size());
    const auto field = [&header](std::size_t offset) { return header.data() + offset; };
    // The fields are looked for at fixed places, with the samples starting right at byte 44. A
    // file with a further block before "data" is refused, even if a player would accept it.
    if (!bytes.startsWith("RIFF") || bytes.mid(8, 8) != "WAVEfmt " ||
        qFromLittleEndian<quint16>(field(20)) != 1 || qFromLittleEndian<quint16>(field(22)) != 1 ||
        bytes.mid(36, 4) != "data")
        return std::nullopt;
    // The length in the header has to match the file: 1044 bytes must state 1000. This catches a
    // header that was never completed after the samples were written, and a file that was cut
    // short.
    const quint32 dataBytes = qFromLittleEndian<quint32>(field(40));
    if (dataBytes != quint32(bytes.size() - 44))
        return std::nullopt;
    Wave wave;
    wave.sampleRate = int(qFromLittleEndian<quint32>(field(24)));
    // The test of at + 1 keeps both bytes of a sample inside the data; with 47 bytes, one sample
    // is read and the odd last byte is ignored.
    for (qsizetype at = 44; at + 1 < bytes.size(); at += 2)
        wave.samples.append(qFromLittleEndian<qint16>(bytes.constData() + at));
    return wave;
}

// The engine's calls as they come, on its threads.
class Recorder : public SpeechListener {
public:
    void AudioStarted(quint64) override {
        Note([this] { ++m_started; });
    }
    void VoiceChanged(quint64, const QString&, int) override {}
    void Sentence(quint64, int, int) override {}
    void Finished(quint64, SpeechEnd end, const QString&) override {
        Note([this, end] { m_end = end; });
    }
    bool WaitForStart(int ms) {
        return Wait(ms, [this] { return m_started > 0; });
    }
    bool WaitForEnd(int ms) {
        return Wait(ms, [this] { return m_end.has_value(); });
    }
    // Returns a copy taken under the lock, so the test thread can look at any time while the
    // engine's thread may be setting it.
    std::optional<SpeechEnd> End() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_end;
    }

private:
    // Both callbacks change their field through here, so each change is made under the lock and
    // wakes a waiting test afterwards.
    void Note(const std::function<void()>& change) {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            change();
        }
        m_changed.notify_all();
    }
    // The condition runs with the lock already held, so it reads the fields directly; calling
    // End() from it would lock the same mutex twice. The result is false if the condition still
    // does not hold after the given time.
    bool Wait(int ms, const std::function<bool()>& done) {
        std::unique_lock<std::mutex> hold(m_lock);
        return m_changed.wait_for(hold, std::chrono::milliseconds(ms), done);
    }
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_started = 0;
    std::optional<SpeechEnd> m_end;
};

const QString English = QStringLiteral("The weather is fine today. We will walk to the river after lunch.");
const QString Arabic = QStringLiteral("الطقس جميل اليوم. سنمشي إلى النهر بعد الغداء.");
const QString VowelledArabic = QStringLiteral("ذَهَبَ الوَلَدُ إِلَى المَدْرَسَةِ صَبَاحًا.");
} // namespace

// The engine in the module, headless: each text into a WAV file, and aloud into a sound server of
// the test's own.
class TestSpeechEngine : public QObject {
    Q_OBJECT

private:
    // Set once in initTestCase and used by every test, which borrow it and never delete it.
    SpeechEngine* m_engine = nullptr;
    QTemporaryDir m_dir;

    // Saves `text` and gives the speaker's signals' record; fails the test when it does not end Done.
    bool SaveText(Speaker& speaker, const QString& text, const QString& fileName) {
        // The spy is connected before the job starts, so the end is recorded however soon it
        // comes. Save returning false means that no job was started, and waiting would be
        // pointless.
        QSignalSpy finished(&speaker, &Speaker::finished);
        if (!speaker.Save(text, {}, QStringLiteral("en-us"), fileName))
            return false;
        if (!finished.wait(20000))
            return false;
        // The first argument of finished has to be true for a saved file, and the second is the
        // end; a third carries the message, which other tests read.
        return finished.constFirst().at(0).toBool() &&
               finished.constFirst().at(1).value<SpeechEnd>() == SpeechEnd::Done;
    }

private slots:
    void initTestCase() {
        qRegisterMetaType<SpeechEnd>();
        m_engine = LoadSpeechModule();
        QVERIFY(m_engine);
        // An engine without its voice data loads too but names a problem, so an empty Problem() is
        // what makes the remaining tests meaningful.
        QCOMPARE(m_engine->Problem(), QString());
    }

    void savesEachTextAsSound_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("voices");
        QTest::addColumn<QList<int>>("positions");
        QTest::newRow("English") << English << QStringList{QStringLiteral("en-us")} << QList<int>{0};
        QTest::newRow("Arabic") << Arabic << QStringList{QStringLiteral("ar")} << QList<int>{0};
        QTest::newRow("Arabic with vowel marks")
            << VowelledArabic << QStringList{QStringLiteral("ar")} << QList<int>{0};
        // Positions count QString characters from the start of the whole text. The English text
        // has 65 and the line break "\r\n" has two, so the Arabic voice starts at 67.
        QTest::newRow("English, then Arabic") << English + QStringLiteral("\r\n") + Arabic
                                              << QStringList{QStringLiteral("en-us"), QStringLiteral("ar")}
                                              << QList<int>{0, int(English.size()) + 2};
        // The blank line brings no voice change of its own, but its two characters still count in
        // the position of the English text.
        QTest::newRow("Arabic, a blank line, English")
            << Arabic + QStringLiteral("\n\n") + English
            << QStringList{QStringLiteral("ar"), QStringLiteral("en-us")}
            << QList<int>{0, int(Arabic.size()) + 2};
    }
    void savesEachTextAsSound() {
        QFETCH(QString, text);
        QFETCH(QStringList, voices);
        QFETCH(QList<int>, positions);
        Speaker speaker(*m_engine);
        QSignalSpy voiceChanges(&speaker, &Speaker::voiceChanged);
        // Named after the row, so every row writes and reads its own file.
        const QString fileName = m_dir.filePath(QStringLiteral("%1.wav").arg(QTest::currentDataTag()));
        QVERIFY(SaveText(speaker, text, fileName));
        const std::optional<Wave> wave = ReadWave(fileName);
        QVERIFY(wave);
        QCOMPARE(wave->sampleRate, 22050);
        // About a second per five words at the default rate; silence is far below this loudness.
        QVERIFY2(wave->Seconds() > 0.25 * text.count(QLatin1Char(' ')),
                 qPrintable(QString::number(wave->Seconds())));
        QVERIFY2(wave->Loudness() > 300, qPrintable(QString::number(wave->Loudness())));
        QStringList heardVoices;
        QList<int> heardPositions;
        for (const QList<QVariant>& change : voiceChanges) {
            heardVoices << change.at(0).toString();
            heardPositions << change.at(1).toInt();
        }
        // Both lists are compared whole, so an extra, missing or reordered voice change fails as
        // well as a wrong one.
        QCOMPARE(heardVoices, voices);
        QCOMPARE(heardPositions, positions);
    }

    // The engine reads vowelled Arabic as written: the marks change what is said.
    void vowelMarksAreRead() {
        Speaker speaker(*m_engine);
        QString bare = VowelledArabic;
        // Takes out only the marks from U+064B to U+0652 and keeps the letters, so any difference
        // in the samples comes from the marks.
        bare.remove(QRegularExpression(QStringLiteral("[\\x{064B}-\\x{0652}]")));
        QVERIFY(SaveText(speaker, VowelledArabic, m_dir.filePath(QStringLiteral("vowelled.wav"))));
        QVERIFY(SaveText(speaker, bare, m_dir.filePath(QStringLiteral("bare.wav"))));
        QVERIFY(ReadWave(m_dir.filePath(QStringLiteral("vowelled.wav")))->samples !=
                ReadWave(m_dir.filePath(QStringLiteral("bare.wav")))->samples);
    }

    void sentencesFollowTheText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("sentences");
        QTest::newRow("English") << QStringLiteral("One two three. Four five six?  Seven eight.")
                                 << QStringList{QStringLiteral("One two three."),
                                                QStringLiteral("Four five six?"),
                                                QStringLiteral("Seven eight.")};
        // A character beyond the Basic Multilingual Plane is one position for the engine, two here.
        QTest::newRow("Arabic after a sign outside the BMP")
            << QStringLiteral("\U0001F600 مرحبا يا صديقي. كيف حالك اليوم؟")
            << QStringList{QStringLiteral("\U0001F600 مرحبا يا صديقي."), QStringLiteral("كيف حالك اليوم؟")};
        // The line break ends a sentence and also changes the voice, so the positions of the
        // Arabic sentences must still refer to the whole text, not to their own paragraph.
        QTest::newRow("two paragraphs")
            << QStringLiteral("Good morning.\nصباح الخير. كيف حالك؟")
            << QStringList{QStringLiteral("Good morning."), QStringLiteral("صباح الخير."),
                           QStringLiteral("كيف حالك؟")};
    }
    void sentencesFollowTheText() {
        QFETCH(QString, text);
        QFETCH(QStringList, sentences);
        Speaker speaker(*m_engine);
        QSignalSpy told(&speaker, &Speaker::sentence);
        QVERIFY(SaveText(speaker, text, m_dir.filePath(QStringLiteral("sentences.wav"))));
        // A sentence may be told again as it grows; the last of each start counts.
        QStringList heard;
        // No sentence starts at -1, so the first one is always appended and last() is never called
        // on an empty list.
        int lastStart = -1;
        for (const QList<QVariant>& sentence : told) {
            const int start = sentence.at(0).toInt();
            // The signal gives a start and an end, while mid() wants a length. In the English row
            // the second sentence comes as 15 and 29, so 14 characters are taken: "Four five
            // six?".
            const QString spoken = text.mid(start, sentence.at(1).toInt() - start);
            if (start == lastStart)
                heard.last() = spoken;
            else
                heard << spoken;
            lastStart = start;
        }
        QCOMPARE(heard, sentences);
    }

    void stopsWithin100Ms() {
        SoundServer server;
        QVERIFY2(server.startError().isEmpty(), qPrintable(server.startError()));
        QString longText;
        // 100 times 13 words is minutes of speech, so the job cannot reach its own end while the
        // test is running.
        for (int i = 0; i < 100; ++i)
            longText += English + QLatin1Char(' ');
        Recorder recorder;
        m_engine->Speak(1, {{longText, QStringLiteral("en-us"), 0}}, {}, &recorder);
        QVERIFY(recorder.WaitForStart(5000));
        // Lets the sound play for a while, so that the stop falls in the middle of it; the next
        // line makes sure that the job has not ended already.
        QThread::msleep(300);
        QVERIFY(!recorder.End());
        QElapsedTimer stopping;
        stopping.start();
        m_engine->Stop();
        // Waits far longer than the 100 ms allowed, so a slow stop is reported below with its
        // measured time instead of as a mere timeout.
        QVERIFY(recorder.WaitForEnd(2000));
        const qint64 took = stopping.elapsed();
        QCOMPARE(*recorder.End(), SpeechEnd::Stopped);
        QVERIFY2(took <= 100, qPrintable(QStringLiteral("stopped after %1 ms").arg(took)));
    }

    void speaksAloudToTheEnd() {
        SoundServer server;
        QVERIFY2(server.startError().isEmpty(), qPrintable(server.startError()));
        Speaker speaker(*m_engine);
        QSignalSpy state(&speaker, &Speaker::stateChanged);
        QSignalSpy finished(&speaker, &Speaker::finished);
        QSignalSpy started(&speaker, &Speaker::audioStarted);
        QVERIFY(speaker.Speak(QStringLiteral("Yes."), {}, QStringLiteral("en-gb")));
        // True straight after Speak, before any event has been handled, so a window can switch its
        // button at once.
        QVERIFY(speaker.IsSpeaking());
        QVERIFY(finished.wait(10000));
        QCOMPARE(started.size(), 1);
        QCOMPARE(finished.constFirst().at(1).value<SpeechEnd>(), SpeechEnd::Done);
        // Two changes, one into speaking and one out of it; a third would mean that the state
        // flickered on the way.
        QCOMPARE(state.size(), 2);
        QVERIFY(!speaker.IsSpeaking());
    }

    // No server answers: the job ends with the reason, and saving still works.
    void noSoundServer() {
        QTemporaryDir none;
        SoundServer::UseNoServer(none);
        Speaker speaker(*m_engine);
        QSignalSpy finished(&speaker, &Speaker::finished);
        // Speak still returns true, since there is something to say; the missing server shows only
        // later, through finished with NoSound and a message.
        QVERIFY(speaker.Speak(English, {}, QStringLiteral("en-us")));
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.constFirst().at(1).value<SpeechEnd>(), SpeechEnd::NoSound);
        QVERIFY(!finished.constFirst().at(2).toString().isEmpty());
        QVERIFY(!speaker.IsSpeaking());
        QVERIFY(SaveText(speaker, English, m_dir.filePath(QStringLiteral("without-server.wav"))));
        // The variable belongs to the whole process, so it is removed for the tests that follow.
        qunsetenv("PULSE_SERVER");
    }

    void nothingToSay_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks and line breaks") << QStringLiteral("  \r\n\t\n ");
        QTest::newRow("punctuation only") << QStringLiteral("... !? --");
    }
    void nothingToSay() {
        QFETCH(QString, text);
        Speaker speaker(*m_engine);
        // Text without a letter to speak is refused by the return value, and no job is started, so
        // there is no finished signal to wait for.
        QVERIFY(!speaker.Speak(text, {}, QStringLiteral("en-us")));
        QVERIFY(!speaker.IsSpeaking());
    }

    // A file that cannot be written gives the reason and leaves nothing behind.
    void unwritableFile() {
        Speaker speaker(*m_engine);
        QSignalSpy finished(&speaker, &Speaker::finished);
        const QString fileName = m_dir.filePath(QStringLiteral("no-such-folder/out.wav"));
        // Save accepts the job because the text is fine; the missing folder is reported through
        // finished, as Failed with a reason in the third argument.
        QVERIFY(speaker.Save(English, {}, QStringLiteral("en-us"), fileName));
        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.constFirst().at(1).value<SpeechEnd>(), SpeechEnd::Failed);
        QVERIFY(!finished.constFirst().at(2).toString().isEmpty());
        QVERIFY(!QFile::exists(fileName));
    }
};

QTEST_GUILESS_MAIN(TestSpeechEngine)
#include "test_speech_engine.moc"
