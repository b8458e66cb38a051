#include "support/StandInService.h"
#include "support/TestFiles.h"
#include "translation/HttpClient.h"
#include "translation/ServiceRequest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Runs a program to its end with its output thrown away; true when it exits with 0.
bool RunQuietly(const QList<QByteArray>& arguments) {
    // The pointers borrow the bytes held by `arguments`, which therefore has to stay unchanged
    // until the spawn is done.
    std::vector<char*> argv;
    for (const QByteArray& argument : arguments)
        argv.push_back(const_cast<char*>(argument.constData()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // A name without a slash, such as curl, is looked up on PATH; a full path is used as given.
    const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // waitpid runs only after a successful start, when `pid` is set. A program ended by a signal
    // counts as failed too.
    return started == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A portable copy of the command line in `dir`: the programs and the modules.
bool CopyCommandLine(const QTemporaryDir& dir) {
    const QString modules = QStringLiteral("lib/zarnovel");
    const QDir built(QFileInfo(QStringLiteral(ZN_PROGRAM)).dir().filePath(modules));
    if (!CopyPrograms(QStringLiteral(ZN_PROGRAM), dir.path(), {"zarnovel", "zarnovel-cli"}) ||
        !QDir(dir.path()).mkpath(modules))
        return false;
    for (const QString& module : built.entryList({QStringLiteral("*.so")}, QDir::Files))
        if (!QFile::copy(built.filePath(module), dir.filePath(modules + QLatin1Char('/') + module)))
            return false;
    return true;
}

// A portable copy of the command line beside a settings file whose proxy is the stand-in service;
// the arguments of `zarnovel --translate Hello world` there.
std::optional<QList<QByteArray>> PrepareTranslate(const QTemporaryDir& dir, const StandInService& service) {
    if (!CopyCommandLine(dir) ||
        !WriteFile(dir.filePath(QStringLiteral("Zarnovel.ini")),
                   "[Service]\nWebAddress=http://translate.google.com\n[Connection]\nNoProxy=0\n"
                   "Address=127.0.0.1\nPort=" +
                       QByteArray::number(service.port()) + "\n"))
        return std::nullopt;
    return QList<QByteArray>{dir.filePath(QStringLiteral("zarnovel")).toLocal8Bit(), "--translate", "Hello",
                             "world"};
}

// The same request through the same proxy as the curl program makes it.
QList<QByteArray> CurlArguments(const StandInService& service) {
    HttpClient http;
    PrepareRequest(http);
    const HttpClient::RequestFields& f = http.Request;
    QList<QByteArray> arguments = {"curl", "-s", "-f", "-x",
                                   "http://127.0.0.1:" + QByteArray::number(service.port())};
    for (const QByteArray& header :
         {"Connection: " + f.Connection, "Content-Type: " + f.ContentType, "Cache-control: " + f.CacheControl,
          "Pragma: " + f.Pragma, "Accept: " + f.Accept, "Accept-Language: " + f.AcceptLanguage,
          "Referer: " + f.Referer, "User-Agent: " + f.UserAgent})
        arguments << "-H" << header;
    arguments << "http://translate.google.com/translate_a/t?client=o&hl=en&multires=1&ie=UTF-8&oe=UTF-8"
                 "&text=Hello+world&sl=en&tl=ar";
    return arguments;
}

// The whole command as a process: a copy of the program beside a settings file whose proxy is
// the stand-in service.
void BM_CommandLineTranslate(benchmark::State& state) {
    StandInService service;
    QTemporaryDir dir;
    const std::optional<QList<QByteArray>> arguments = PrepareTranslate(dir, service);
    if (!arguments)
        return state.SkipWithError("the built program is missing");
    for (auto _ : state)
        if (!RunQuietly(*arguments))
            return state.SkipWithError("the command failed");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CommandLineTranslate)->Unit(benchmark::kMillisecond);

// --version, which needs Qt Core alone: the cost of starting the two programs.
void BM_CommandLineVersion(benchmark::State& state) {
    QTemporaryDir dir;
    if (!CopyCommandLine(dir))
        return state.SkipWithError("the built program is missing");
    const QList<QByteArray> arguments = {dir.filePath(QStringLiteral("zarnovel")).toLocal8Bit(), "--version"};
    for (auto _ : state)
        if (!RunQuietly(arguments))
            return state.SkipWithError("the command failed");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CommandLineVersion)->Unit(benchmark::kMillisecond);

// The same request through the same proxy by the curl program.
void BM_CurlProgram(benchmark::State& state) {
    StandInService service;
    const QList<QByteArray> arguments = CurlArguments(service);
    for (auto _ : state)
        if (!RunQuietly(arguments))
            return state.SkipWithError("curl failed");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CurlProgram)->Unit(benchmark::kMillisecond);

double Median(std::vector<double> seconds) {
    std::sort(seconds.begin(), seconds.end());
    return seconds[seconds.size() / 2];
}

// `zarnovel --translate` and curl in turn, so that a machine that is busier for a while slows both
// alike; the ratio of their medians is the comparison (goal: at most 1.0).
void BM_TranslateBesideCurl(benchmark::State& state) {
    StandInService service;
    QTemporaryDir dir;
    const std::optional<QList<QByteArray>> zarnovel = PrepareTranslate(dir, service);
    if (!zarnovel)
        return state.SkipWithError("the built program is missing");
    const QList<QByteArray> curl = CurlArguments(service);
    std::vector<double> ours;
    std::vector<double> theirs;
    for (auto _ : state) {
        for (const auto& [arguments, times] : {std::pair{&*zarnovel, &ours}, std::pair{&curl, &theirs}}) {
            const Clock::time_point start = Clock::now();
            if (!RunQuietly(*arguments))
                return state.SkipWithError("a command failed");
            times->push_back(std::chrono::duration<double>(Clock::now() - start).count());
        }
        state.SetIterationTime(ours.back());
    }
    state.counters["zarnovel_ms"] = Median(ours) * 1000;
    state.counters["curl_ms"] = Median(theirs) * 1000;
    state.counters["zarnovel_per_curl"] = Median(ours) / Median(theirs);
}
BENCHMARK(BM_TranslateBesideCurl)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
