/*
 * Measures how well and how fast text is read from rendered pictures, once by the loaded
 * recognition module and once by a child process on the same pixels. main registers one row per
 * kind, size and reader, then a row for a wide area. A row for a kind runs readKind, which renders
 * and saves its pictures, reads and scores each, and hands the sums to report. The rows share one
 * module through recognition(), which needs the application object to exist, and they hold
 * references into the list of kinds, which must outlive them.
 */
#include "core/ModuleLoader.h"
#include "recognition/TextRecognition.h"
#include "support/RenderedText.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

// The recognition on the same pictures as its tests, beside the `tesseract` program with its default
// settings (page layout analysis, no scaling; -l as the kind needs) on the same files. Each row reads
// the kind in two fonts at one text size and reports the character error rate (CER, in %), the numbers
// shown as other numbers, and the time per picture; base_CER% leaves the vowel marks out on both sides. Run
// on one core for the time goal: OMP_THREAD_LIMIT=1 taskset -c 0 build/bench/bench_recognition_recognition
namespace {

// text is both what is drawn and what each reading is scored against. programLanguages goes only
// to the program; the module gets the same language setting for every kind.
struct Kind {
    const char* name;
    QString text;
    QStringList fonts;
    const char* programLanguages;
};

const QString English = QStringLiteral("The quick brown fox jumps over the lazy dog near the river bank.");

std::vector<Kind> kinds() {
    const QString naskh = QStringLiteral("Noto Naskh Arabic");
    const QString sans = QStringLiteral("Noto Sans Arabic");
    return {
        {"English", English, {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Serif")}, "eng"},
        {"Arabic",
         QStringLiteral("ذهب الولد إلى المدرسة في الصباح الباكر مع أخيه الصغير"),
         {naskh, sans},
         "ara"},
        {"Vowelled", QStringLiteral("ذَهَبَ الوَلَدُ إِلَى المَدْرَسَةِ فِي الصَّبَاحِ البَاكِرِ"), {naskh, sans}, "ara"},
        {"Mixed", QStringLiteral("استخدم برنامج Firefox لتصفح الموقع"), {naskh, sans}, "ara+eng"},
        {"ArabicIndicDigits",
         QStringLiteral("وصل القطار في الساعة ١٨:٤٥ ومعه ١٥٧ راكبا"),
         {naskh, sans},
         "ara"},
        {"WesternDigits", QStringLiteral("وصل القطار في الساعة 18:45 ومعه 157 راكبا"), {naskh, sans}, "ara"},
    };
}

// The loader is built on the first call, which must come after the application object because
// applicationDirPath needs it. main stops when the result is null, so the rows use it unchecked.
TextRecognition* recognition() {
    static ModuleLoader loader({QStringLiteral("recognition"), QStringLiteral("zarnovel"), {}},
                               ModuleLoader::Folders(QCoreApplication::applicationDirPath()));
    return loader.Load<TextRecognition>();
}

QString programRead(const QString& file, const char* languages) {
    QProcess tesseract;
    tesseract.start(QStringLiteral("tesseract"),
                    {file, QStringLiteral("stdout"), QStringLiteral("-l"), QString::fromLatin1(languages)});
    // Blocks until the process ends or 60 seconds pass. A program that cannot be started yields an
    // empty string, which is scored like any other reading.
    tesseract.waitForFinished(60000);
    return QString::fromUtf8(tesseract.readAllStandardOutput());
}

// The text without its vowel marks (fathatan to sukun, the dagger alif).
QString baseLetters(QString text) {
    text.removeIf([](QChar c) { return (c >= QChar(0x064B) && c <= QChar(0x0652)) || c == QChar(0x0670); });
    return text;
}

void report(benchmark::State& state, double errors, double baseErrors, int wrongNumbers, qsizetype pictures,
            qint64 ms) {
    // errors is a sum of rates, one per picture: four pictures adding up to 0.10 give 100 * 0.10 /
    // 4 = 2.5. wrongNumbers is divided by the passes instead, so with two fonts its counter lies
    // between 0 and 2.
    state.counters["CER%"] = 100.0 * errors / double(pictures);
    state.counters["base_CER%"] = 100.0 * baseErrors / double(pictures);
    state.counters["wrong_numbers"] = wrongNumbers / double(state.iterations());
    state.counters["ms_per_picture"] = double(ms) / double(pictures);
}

void readKind(benchmark::State& state, const Kind& kind, int pixels, bool program) {
    QTemporaryDir dir;
    QList<QImage> pictures;
    QStringList files;
    for (const QString& font : kind.fonts) {
        pictures << RenderText({kind.text, font, pixels, false});
        // The size is taken before the append, so the names run 0.png, 1.png, and index i means
        // the same picture in both lists.
        files << dir.filePath(QStringLiteral("%1.png").arg(files.size()));
        pictures.last().save(files.last());
    }
    double errors = 0;
    double baseErrors = 0;
    int wrong = 0;
    qsizetype read = 0;
    QElapsedTimer timer;
    // Started after the pictures are rendered and saved. It spans all passes and covers the
    // scoring too; for the program it also takes in starting one process per picture.
    timer.start();
    for (auto _ : state) {
        for (qsizetype i = 0; i < pictures.size(); ++i) {
            const QString text =
                program ? programRead(files[i], kind.programLanguages)
                        : recognition()->ReadImage(pictures[i], RecognitionLanguages::Both, nullptr).text;
            errors += CharacterErrorRate(kind.text, text);
            baseErrors += CharacterErrorRate(baseLetters(kind.text), baseLetters(text));
            // Adds at most one per picture, however many numbers differ.
            wrong += WrongNumber(kind.text, text, QChar(TextRecognition::UncertainMark)).isEmpty() ? 0 : 1;
            ++read;
        }
    }
    report(state, errors, baseErrors, wrong, read, timer.elapsed());
}

// A screen area of 1000 by 200 pixels holding three lines of Arabic at 18 px.
void ReadArea1000x200(benchmark::State& state) {
    QImage area(1000, 200, QImage::Format_RGB32);
    area.fill(QColor(250, 250, 248));
    const QImage lines = RenderText({QStringLiteral("ذهب الولد إلى المدرسة في الصباح الباكر مع أخيه الصغير\n"
                                                    "وعاد في المساء بعد أن أنهى دروسه كلها\n"
                                                    "ثم جلس مع أسرته حول المائدة"),
                                     QStringLiteral("Noto Naskh Arabic"), 18, false});
    // Puts the lines against the right edge, at the top. The painter is a temporary, so painting
    // has ended with this statement, before area is read.
    QPainter(&area).drawImage(area.width() - lines.width(), 0, lines);
    for (auto _ : state)
        benchmark::DoNotOptimize(recognition()->ReadImage(area, RecognitionLanguages::Both, nullptr));
}

} // namespace

int main(int argc, char** argv) {
    // Must be set before the application object is built, which picks its platform plugin then. A
    // value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (!recognition()) {
        std::fprintf(stderr, "the recognition module cannot be loaded\n");
        return 1;
    }
    // The models load once, before the first row is timed.
    recognition()->ReadImage(RenderText({English, QStringLiteral("DejaVu Sans"), 16, false}),
                             RecognitionLanguages::Both, nullptr);
    // Static because the registered lambdas keep a reference to an element and run only later; the
    // vector must not be changed once they are registered.
    static const std::vector<Kind> all = kinds();
    for (const Kind& kind : all) {
        for (int pixels : {12, 16, 24, 32}) {
            for (bool program : {false, true}) {
                // Gives names such as Zarnovel/Arabic/16px; six kinds, four sizes and two readers
                // make 48 rows.
                const std::string name = std::string(program ? "TesseractProgram/" : "Zarnovel/") +
                                         kind.name + "/" + std::to_string(pixels) + "px";
                benchmark::RegisterBenchmark(name.c_str(),
                                             [&kind, pixels, program](benchmark::State& state) {
                                                 readKind(state, kind, pixels, program);
                                             })
                    ->Iterations(2)
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
            }
        }
    }
    benchmark::RegisterBenchmark("ReadArea1000x200", ReadArea1000x200)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
