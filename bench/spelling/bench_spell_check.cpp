/*
 * Times spell checking and dictionary loading through the spelling module, and whole runs of the
 * hunspell program on the same generated texts. Text builds each text from a list of common words
 * and a sample of the dictionary, with a fixed seed, so both sides get identical input. Check
 * opens a fresh checker for each pass and feeds it line by line, while RunHunspell writes the text
 * to a file and starts a process per pass. The texts and the module loader are made on first use,
 * which happens inside the benchmarks, after main has created the application object.
 */
#include "core/ModuleLoader.h"
#include "spelling/SpellChecker.h"
#include "spelling/SpellDictionaries.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>

// Checking a 10 000-word English and a 10 000-word Arabic text with the dictionaries loaded, and
// loading them, beside the hunspell program on the same texts: its whole run (hunspell -l) and its
// load alone (the same run over an empty file). Its checking time is the difference.
namespace {

// Sets the length of the texts and also the item count in Check, so the reported rate is in words
// per second.
constexpr int Words = 10000;

// Order matters here and in the Arabic list: Text draws a word the more often the nearer it stands
// to the front.
const char* CommonEnglish =
    "the of and to a in is it you that he was for on are with as his they be at one have this from or had by "
    "word but what some we can out other were all there when up use your how said an each she which do their "
    "time if will way about many then them write would like so these her long make thing see him two has "
    "look "
    "more day could go come did number sound no most people my over know water than call first who may down "
    "side been now find any new work part take get place made live where after back little only round man "
    "year "
    "came show every good me give our under name very through just form sentence great think say help low "
    "line "
    "differ turn cause much mean before move right boy old too same tell does set three want air well also "
    "play "
    "small end put home read hand port large spell add even land here must big high such follow act why ask "
    "men "
    "change went light kind off need house picture try us again animal point mother world near build self "
    "earth";

const char* CommonArabic =
    "في من على إلى أن عن مع هذا هذه كان التي الذي بين كل بعد قبل حتى عند لكن أو ثم قد لا ما هو هي نحن هم أنا "
    "الكتاب كتاب بالكتاب والكتاب للكتاب المدرسة بالمدرسة والمدرسة البيت بيت والبيت للبيت العالم عالم الناس "
    "اليوم يوم السنة سنة الوقت وقت الماء ماء العمل عمل الحياة حياة الطريق طريق المدينة مدينة الأرض أرض "
    "الكبير كبير الصغير صغير الجديد جديد القديم قديم الجميل جميل الطويل طويل كثير قليل أول آخر يكتب كتب "
    "يقرأ قرأ يذهب ذهب يعمل عمل يقول قال يريد أراد يعرف عرف يرى رأى يجعل جعل يأخذ أخذ يعطي أعطى وقال "
    "فقال وكان فكان وهو وهي ولكن ولا بما لما كما الرجل رجل المرأة امرأة الولد ولد البنت بنت الأم أم الأب أب";

// Stems of the dictionary itself, every n-th entry, as the rarer words of the text.
QStringList DictionaryWords(const QString& name, int count) {
    QFile file(SpellDictionaries::Find(SpellDictionaries::DefaultFolders(), name) + QStringLiteral(".dic"));
    // Without the dictionary file the list is empty, and Text draws from the common words alone.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> lines = file.readAll().split('\n');
    QStringList words;
    // Spreads the sample over the whole file: 50,001 lines and a count of 3000 give a step of 16.
    // The lower bound of 1 matters for short files, where a step of 0 would stay on the same line.
    const qsizetype step = std::max<qsizetype>(1, lines.size() / count);
    // Starts at 1 because the first line of a .dic file holds the number of entries. Skipped lines
    // are not made up for, so fewer than count words may come back.
    for (qsizetype i = 1; i < lines.size() && words.size() < count; i += step) {
        // Cuts off the affix flags, so walk/DGS becomes walk; trimming also removes a carriage
        // return. An entry without flags that has further fields after a tab is dropped below.
        const QString word = QString::fromUtf8(lines.at(i).split('/').constFirst()).trimmed();
        if (!word.isEmpty() && !word.contains(QLatin1Char('\t')))
            words << word;
    }
    return words;
}

// Words drawn as in prose (Zipf's law: the common words most of the time), with one misspelling in
// fifty, in lines of twelve words.
QString Text(const char* common, const QString& dictionary) {
    QStringList vocabulary = QString::fromUtf8(common).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Appended after the common words, so the dictionary's stems take the rarer ranks.
    vocabulary += DictionaryWords(dictionary, 3000);
    QString text;
    quint64 seed = 12345;
    for (int i = 0; i < Words; ++i) {
        // A linear congruential generator; the unsigned overflow is intended and wraps modulo
        // 2^64.
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        // The top 53 bits, as many as a double holds exactly, give u from 0 up to but not
        // including 1.
        const double u = double(seed >> 11) / double(1ULL << 53);
        // Raising the size to the power u favours low ranks. With 3200 words, u = 0.5 gives 56.57,
        // so index 55, and index 0 comes up for u below about 0.086, or one word in twelve. The
        // clamp below guards against rounding and needs a vocabulary that is not empty.
        const qsizetype index = qsizetype(std::pow(double(vocabulary.size()), u)) - 1;
        QString word = vocabulary.at(std::clamp<qsizetype>(index, 0, vocabulary.size() - 1));
        // Copies the last letter in after the first, so "with" becomes "whith". Words of one or
        // two letters stay as they are, so at most 200 of the 10,000 are changed.
        if (i % 50 == 0 && word.size() > 2)
            word.insert(1, word.at(word.size() - 1));
        // Makes 833 full lines and a last one of four words, which ends in a space and not a line
        // break.
        text += word + (i % 12 == 11 ? QLatin1Char('\n') : QLatin1Char(' '));
    }
    return text;
}

SpellModule* Module() {
    static ModuleLoader loader(
        {QStringLiteral("spelling"), QStringLiteral("zarnovel"), {}},
        ModuleLoader::Folders(QCoreApplication::applicationDirPath() + QStringLiteral("/..")));
    return loader.Load<SpellModule>();
}

std::unique_ptr<SpellChecker> Open() {
    // Shared by all the checkers and kept until the program ends, since each is given its path.
    static QTemporaryDir personal;
    SpellModule* module = Module();
    return module ? module->Open({SpellDictionaries::DefaultFolders(), false, personal.path()}) : nullptr;
}

// Built once, however often the library calls the benchmark to settle its iteration count. The
// call is made before the timed loop, so the building is not measured.
const QString& EnglishText() {
    static const QString text = Text(CommonEnglish, QStringLiteral("en_US"));
    return text;
}

const QString& ArabicText() {
    static const QString text = Text(CommonArabic, QStringLiteral("ar"));
    return text;
}

// As the pane sends it: one paragraph (line) at a time, each time with a checker just loaded (its
// load not timed), which has asked its dictionary about no word yet.
void Check(benchmark::State& state, const QString& text) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    qsizetype flagged = 0;
    std::unique_ptr<SpellChecker> checker;
    for (auto _ : state) {
        state.PauseTiming();
        checker.reset(); // the last one's end (freeing its dictionaries) is not timed either
        checker = Open();
        state.ResumeTiming();
        if (!checker) {
            state.SkipWithError("the spelling module cannot be loaded");
            return;
        }
        // Cleared on each pass, so the counter shows the words flagged in one reading of the text
        // and does not grow with the iterations.
        flagged = 0;
        for (const QString& line : lines)
            flagged += checker->Misspelled(line).size();
        benchmark::DoNotOptimize(flagged);
    }
    state.counters["flagged"] = double(flagged);
    state.SetItemsProcessed(state.iterations() * Words);
}

void CheckEnglish10kWords(benchmark::State& state) {
    Check(state, EnglishText());
}
BENCHMARK(CheckEnglish10kWords)->Unit(benchmark::kMillisecond);

void CheckArabic10kWords(benchmark::State& state) {
    Check(state, ArabicText());
}
BENCHMARK(CheckArabic10kWords)->Unit(benchmark::kMillisecond);

// Both dictionaries, as the pane's worker loads them.
void LoadDictionaries(benchmark::State& state) {
    // The checker is a temporary destroyed within the loop, so unlike in Check, freeing the
    // dictionaries is part of this time.
    for (auto _ : state)
        benchmark::DoNotOptimize(Open());
}
BENCHMARK(LoadDictionaries)->Unit(benchmark::kMillisecond);

void RunHunspell(benchmark::State& state, const QString& dictionary, const QString& text) {
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("text.txt")));
    // Writing an empty text returns 0, which is no error, so the load-only rows pass this test.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0) {
        state.SkipWithError("cannot write the text");
        return;
    }
    // Flushes the text to disk before the first process reads it.
    file.close();
    for (auto _ : state) {
        QProcess hunspell;
        hunspell.start(QStringLiteral("hunspell"),
                       {QStringLiteral("-d"), dictionary, QStringLiteral("-l"), QStringLiteral("-i"),
                        QStringLiteral("utf-8"), file.fileName()});
        // False when the program could not be started as well as when it runs longer than 60
        // seconds.
        if (!hunspell.waitForFinished(60000)) {
            state.SkipWithError("hunspell did not run");
            return;
        }
        benchmark::DoNotOptimize(hunspell.readAllStandardOutput());
    }
}

void HunspellProgramEnglish10kWords(benchmark::State& state) {
    RunHunspell(state, QStringLiteral("en_US"), EnglishText());
}
// Wall time, because the work is done in a child process and this thread's CPU time would leave it
// out.
BENCHMARK(HunspellProgramEnglish10kWords)->Unit(benchmark::kMillisecond)->UseRealTime();

void HunspellProgramEnglishLoadOnly(benchmark::State& state) {
    RunHunspell(state, QStringLiteral("en_US"), QString());
}
BENCHMARK(HunspellProgramEnglishLoadOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void HunspellProgramArabic10kWords(benchmark::State& state) {
    RunHunspell(state, QStringLiteral("ar"), ArabicText());
}
BENCHMARK(HunspellProgramArabic10kWords)->Unit(benchmark::kMillisecond)->UseRealTime();

void HunspellProgramArabicLoadOnly(benchmark::State& state) {
    RunHunspell(state, QStringLiteral("ar"), QString());
}
BENCHMARK(HunspellProgramArabicLoadOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
