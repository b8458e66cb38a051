/*
 * Runs the text recognition module on pictures drawn by the tests themselves, so the expected text
 * is known exactly. Every test gets the engine through recognition(), hands it a picture or a
 * file, and judges the outcome's result, text or detail. Accuracy is measured as a character error
 * rate against the drawn text, with numbers in the text checked separately. The remaining tests
 * cover refused input, picture files, cancelling from another thread and missing language models,
 * where an environment variable is changed for the process and put back.
 */
#include "core/ModuleLoader.h"
#include "recognition/TextRecognition.h"
#include "support/RenderedText.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

namespace {

const QString EnglishLine =
    QStringLiteral("The quick brown fox jumps over the lazy dog near the river bank.");
const QString ArabicLine = QStringLiteral("ذهب الولد إلى المدرسة في الصباح الباكر مع أخيه الصغير");
const QString VowelledLine = QStringLiteral("ذَهَبَ الوَلَدُ إِلَى المَدْرَسَةِ فِي الصَّبَاحِ البَاكِرِ");
const QString EasternDigitsLine = QStringLiteral("وصل القطار في الساعة ١٨:٤٥ ومعه ١٥٧ راكبا");
// The same sentence as EasternDigitsLine, so their rows differ only in the digits used.
const QString WesternDigitsLine = QStringLiteral("وصل القطار في الساعة 18:45 ومعه 157 راكبا");
const QString EasternDatesLine = QStringLiteral("دفع ٣٢٠ دينارا يوم ٢٠٢٤/٠٦/١٥");
const QString MixedLine = QStringLiteral("استخدم برنامج Firefox لتصفح الموقع");

const QString NaskhFont = QStringLiteral("Noto Naskh Arabic");
const QString SansArabicFont = QStringLiteral("Noto Sans Arabic");

// The loader is a local static because applicationDirPath needs the application object, which does
// not exist yet when globals are initialised. One loader then serves the whole process, and its
// initialisation is thread-safe, as stopsWhenCancelled also calls in from a second thread.
TextRecognition* recognition() {
    static ModuleLoader loader({QStringLiteral("recognition"), QStringLiteral("zarnovel"), {}},
                               ModuleLoader::Folders(QCoreApplication::applicationDirPath()));
    return loader.Load<TextRecognition>();
}

// The text without its vowel marks (fathatan to sukun, the dagger alif).
QString baseLetters(QString text) {
    // A vowel mark is a QChar of its own after its letter, so removing the marks leaves the
    // letters untouched: a word of three letters with a mark on each goes from six QChars to
    // three.
    text.removeIf([](QChar c) { return (c >= QChar(0x064B) && c <= QChar(0x0652)) || c == QChar(0x0670); });
    return text;
}

// Repeats one line to make a picture that takes the engine a while, which stopsWhenCancelled
// needs.
QImage manyLines(int lines) {
    QStringList text;
    for (int i = 0; i < lines; ++i)
        text << EnglishLine;
    return RenderText({text.join(QLatin1Char('\n')), QStringLiteral("DejaVu Sans"), 14, false});
}

} // namespace

// Lets the enum pass through the QVariant-based test data columns; it has to stand outside the
// anonymous namespace.
Q_DECLARE_METATYPE(RecognitionLanguages)

// The engine on pictures drawn here, each kind of text within the character error rate (CER) its
// row states; a number in a line of Arabic is read right or marked as uncertain.
class TestRecognition : public QObject {
    Q_OBJECT

private slots:
    // The other tests dereference recognition() unchecked. If this check fails, QTest runs none of
    // them.
    void initTestCase() { QVERIFY(recognition()); }

    // Four sizes with twelve rows each, plus five single rows, make 53. The English limit of 0.003
    // allows no error at all: one wrong character in the 64 of EnglishLine is already about 0.016.
    void readsRenderedText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("font");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<bool>("lightOnDark");
        QTest::addColumn<RecognitionLanguages>("languages");
        QTest::addColumn<double>("maxRate");
        QTest::addColumn<double>("maxBaseRate"); // without vowel marks on either side
        const auto both = RecognitionLanguages::Both;
        for (int pixels : {12, 16, 24, 32}) {
            for (const QString& font : {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Serif")})
                QTest::addRow("English %s %d px", qPrintable(font), pixels)
                    << EnglishLine << font << pixels << false << both << 0.003 << 0.003;
            // Arabic at 12 pixels may have three times the error rate of the larger sizes.
            const double arabicRate = pixels < 16 ? 0.03 : 0.01;
            for (const QString& font : {NaskhFont, SansArabicFont})
                QTest::addRow("Arabic %s %d px", qPrintable(font), pixels)
                    << ArabicLine << font << pixels << false << both << arabicRate << arabicRate;
            for (const QString& font : {NaskhFont, SansArabicFont}) {
                // Keeps the bytes alive for the three of the following rows and more that use
                // face; a pointer from a temporary would dangle after its own statement.
                const QByteArray name = font.toLatin1();
                const char* face = name.constData();
                // Vowel marks may often be misread, hence 0.35 overall, but the letters beneath
                // them must be nearly right, hence 0.06 without the marks.
                QTest::addRow("vowelled %s %d px", face, pixels)
                    << VowelledLine << font << pixels << false << both << 0.35 << 0.06;
                QTest::addRow("mixed %s %d px", face, pixels)
                    << MixedLine << font << pixels << false << both << 0.05 << 0.05;
                // The wide limit leaves room for digits given as uncertain. A wrong number still
                // fails, through the separate check in readsRenderedText.
                QTest::addRow("Arabic-Indic digits %s %d px", face, pixels)
                    << EasternDigitsLine << font << pixels << false << both << 0.45 << 0.45;
                QTest::addRow("Western digits in Arabic %s %d px", face, pixels)
                    << WesternDigitsLine << font << pixels << false << both << 0.03 << 0.03;
            }
        }
        QTest::addRow("Arabic-Indic date 16 px")
            << EasternDatesLine << NaskhFont << 16 << false << both << 0.5 << 0.5;
        QTest::addRow("English light on dark 16 px")
            << EnglishLine << QStringLiteral("DejaVu Sans") << 16 << true << both << 0.003 << 0.003;
        QTest::addRow("Arabic light on dark 12 px")
            << ArabicLine << NaskhFont << 12 << true << both << 0.03 << 0.03;
        QTest::addRow("English alone 16 px") << EnglishLine << QStringLiteral("Noto Serif") << 16 << false
                                             << RecognitionLanguages::English << 0.003 << 0.003;
        QTest::addRow("Arabic alone 16 px")
            << ArabicLine << SansArabicFont << 16 << false << RecognitionLanguages::Arabic << 0.01 << 0.01;
    }
    void readsRenderedText() {
        QFETCH(QString, text);
        QFETCH(QString, font);
        QFETCH(int, pixels);
        QFETCH(bool, lightOnDark);
        QFETCH(RecognitionLanguages, languages);
        QFETCH(double, maxRate);
        QFETCH(double, maxBaseRate);
        const RecognitionOutcome outcome =
            recognition()->ReadImage(RenderText({text, font, pixels, lightOnDark}), languages, nullptr);
        QCOMPARE(outcome.result, RecognitionOutcome::Result::Read);
        // The rate alone would let a wrong digit through: WesternDigitsLine has 41 characters, so
        // one error is about 0.024, under its limit of 0.03. Numbers are therefore checked first
        // and on their own.
        const QString wrong = WrongNumber(text, outcome.text, QChar(TextRecognition::UncertainMark));
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1 in: %2").arg(wrong, outcome.text)));
        const double rate = CharacterErrorRate(text, outcome.text);
        QVERIFY2(rate <= maxRate, qPrintable(QStringLiteral("CER %1: %2").arg(rate).arg(outcome.text)));
        const double baseRate = CharacterErrorRate(baseLetters(text), baseLetters(outcome.text));
        QVERIFY2(baseRate <= maxBaseRate,
                 qPrintable(QStringLiteral("base letters' CER %1: %2").arg(baseRate).arg(outcome.text)));
    }

    // The engine puts marks around a Latin run inside Arabic; the text has none.
    void leavesNoDirectionMarks() {
        const RecognitionOutcome outcome = recognition()->ReadImage(
            RenderText({MixedLine, SansArabicFont, 20, false}), RecognitionLanguages::Both, nullptr);
        // Other_Format is the Unicode category that holds the invisible direction marks and
        // isolates. A failure prints the character's code in hexadecimal, as the character itself
        // would not be visible.
        for (const QChar c : outcome.text)
            QVERIFY2(c.category() != QChar::Other_Format, qPrintable(QString::number(c.unicode(), 16)));
        QVERIFY2(outcome.text.contains(QStringLiteral("Firefox")), qPrintable(outcome.text));
    }

    // Places the English line at the top left and the Arabic one lower down at the right edge. The
    // outcome must hold both in that order, separated by an empty line.
    void keepsParagraphsApart() {
        const QImage english = RenderText({EnglishLine, QStringLiteral("DejaVu Sans"), 16, false});
        const QImage arabic = RenderText({ArabicLine, NaskhFont, 16, false});
        QImage picture(std::max(english.width(), arabic.width()) + 40, 260, QImage::Format_RGB32);
        picture.fill(QColor(250, 250, 248));
        {
            // The inner block ends the painter before the picture is handed to the engine.
            QPainter painter(&picture);
            painter.drawImage(0, 0, english);
            painter.drawImage(picture.width() - arabic.width(), 150, arabic);
        }
        const RecognitionOutcome outcome =
            recognition()->ReadImage(picture, RecognitionLanguages::Both, nullptr);
        QCOMPARE(outcome.result, RecognitionOutcome::Result::Read);
        const QStringList paragraphs = outcome.text.split(QStringLiteral("\n\n"));
        // Must come before the comparisons below, which index both paragraphs.
        QCOMPARE(paragraphs.size(), 2);
        QVERIFY2(CharacterErrorRate(EnglishLine, paragraphs[0]) <= 0.02, qPrintable(outcome.text));
        QVERIFY2(CharacterErrorRate(ArabicLine, paragraphs[1]) <= 0.05, qPrintable(outcome.text));
    }

    void refusesWhatItCannotRead_data() {
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<RecognitionOutcome::Result>("result");
        QImage blank(400, 100, QImage::Format_RGB32);
        blank.fill(Qt::white);
        QTest::newRow("no text") << blank << RecognitionOutcome::Result::NoText;
        QTest::newRow("no picture") << QImage() << RecognitionOutcome::Result::NotAnImage;
        // 10001 x 10000 is 100,010,000 pixels, just past the limit. One bit per pixel keeps the
        // picture near 12.5 MB, where 32-bit pixels would need about 400 MB.
        QImage huge(10001, 10000, QImage::Format_Mono);
        QTest::newRow("over 100 megapixels") << huge << RecognitionOutcome::Result::TooLarge;
    }
    void refusesWhatItCannotRead() {
        QFETCH(QImage, picture);
        QFETCH(RecognitionOutcome::Result, result);
        QCOMPARE(recognition()->ReadImage(picture, RecognitionLanguages::Both, nullptr).result, result);
    }

    void readsPictureFiles_data() {
        QTest::addColumn<QByteArray>("format");
        for (const char* format : {"png", "jpg", "webp", "bmp", "tiff"})
            QTest::newRow(format) << QByteArray(format);
    }
    void readsPictureFiles() {
        QFETCH(QByteArray, format);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("picture.") + QString::fromLatin1(format));
        // Saving fails if Qt has no plugin for the format, so such a gap shows here and not as a
        // recognition error. Quality 95 limits the damage done by lossy formats.
        QVERIFY(RenderText({ArabicLine, NaskhFont, 20, false}).save(path, format.constData(), 95));
        const RecognitionOutcome outcome = recognition()->ReadFile(path, RecognitionLanguages::Both, nullptr);
        QCOMPARE(outcome.result, RecognitionOutcome::Result::Read);
        QVERIFY2(CharacterErrorRate(ArabicLine, outcome.text) <= 0.01, qPrintable(outcome.text));
    }

    // The size comes from the header: a file that would decode beyond the limit is not decoded.
    void refusesHugeFileFromItsHeader() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("huge.png"));
        // 108 million pixels, yet a single-coloured one-bit picture compresses to a small PNG.
        QImage huge(12000, 9000, QImage::Format_Mono);
        huge.fill(1);
        QVERIFY(huge.save(path, "PNG"));
        QCOMPARE(recognition()->ReadFile(path, RecognitionLanguages::Both, nullptr).result,
                 RecognitionOutcome::Result::TooLarge);
        // Plain text under a picture's name: the content decides, not the file ending.
        const QString text = dir.filePath(QStringLiteral("letter.png"));
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Dear reader, this is a letter and no picture.\n");
        // Closing flushes the buffered text, so ReadFile finds it on disk.
        file.close();
        QCOMPARE(recognition()->ReadFile(text, RecognitionLanguages::Both, nullptr).result,
                 RecognitionOutcome::Result::NotAnImage);
    }

    // The sixty lines are there to keep the engine busy beyond the 150 ms wait, so that the flag
    // is set in mid-run. The flag is atomic because two threads use it; outcome is not, and is
    // looked at only after join. A cancelled run must give no partial text.
    void stopsWhenCancelled() {
        const QImage picture = manyLines(60);
        std::atomic<bool> cancel = false;
        RecognitionOutcome outcome;
        std::thread reader(
            [&] { outcome = recognition()->ReadImage(picture, RecognitionLanguages::English, &cancel); });
        QTest::qWait(150);
        cancel = true;
        reader.join();
        QCOMPARE(outcome.result, RecognitionOutcome::Result::Cancelled);
        QVERIFY(outcome.text.isEmpty());
        // And the engine reads on afterwards.
        QCOMPARE(recognition()
                     ->ReadImage(RenderText({EnglishLine, QStringLiteral("DejaVu Sans"), 16, false}),
                                 RecognitionLanguages::English, nullptr)
                     .text,
                 EnglishLine);
    }

    // An empty package means nothing is missing. With both languages asked for, one absent model
    // is enough to be named.
    void namesThePackageOfMissingModels_data() {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<RecognitionLanguages>("languages");
        QTest::addColumn<QString>("package");
        QTest::newRow("no Arabic") << QStringList{"eng"} << RecognitionLanguages::Both << "tesseract-ocr-ara";
        QTest::newRow("no English") << QStringList{"ara"} << RecognitionLanguages::English
                                    << "tesseract-ocr-eng";
        QTest::newRow("English alone") << QStringList{"eng"} << RecognitionLanguages::English << "";
        QTest::newRow("none") << QStringList{} << RecognitionLanguages::Arabic << "tesseract-ocr-ara";
    }
    void namesThePackageOfMissingModels() {
        QFETCH(QStringList, present);
        QFETCH(RecognitionLanguages, languages);
        QFETCH(QString, package);
        QTemporaryDir dir;
        // Links only the row's models into an empty folder, so the engine sees exactly those and
        // the installed ones stay untouched.
        for (const QString& model : present)
            QVERIFY(
                QFile::link(QStringLiteral("/usr/share/tesseract-ocr/5/tessdata/%1.traineddata").arg(model),
                            dir.filePath(model + QStringLiteral(".traineddata"))));
        qputenv("TESSDATA_PREFIX", dir.path().toLocal8Bit());
        const QString missing = recognition()->MissingData(languages);
        const RecognitionOutcome outcome = recognition()->ReadImage(
            RenderText({EnglishLine, QStringLiteral("DejaVu Sans"), 16, false}), languages, nullptr);
        // Unset before any comparison: a failing QCOMPARE returns from the function at once and
        // would leave later tests pointed at the temporary folder.
        qunsetenv("TESSDATA_PREFIX");
        QCOMPARE(missing, package);
        if (!package.isEmpty()) {
            QCOMPARE(outcome.result, RecognitionOutcome::Result::NoLanguageData);
            QCOMPARE(outcome.detail, package);
        }
    }
};

QTEST_MAIN(TestRecognition)
#include "test_recognition.moc"
