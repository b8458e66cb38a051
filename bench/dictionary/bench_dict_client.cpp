#include "dictionary/DictClient.h"
#include "dictionary/Dictionary.h"
#include "support/Dictd.h"
#include "support/StandInDictServer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Both measure real time: the server works in another thread or process.

// 10 000 definitions of six lines each, about 3.4 MB: a dot-stuffed line, Arabic senses.
QByteArray largeAnswer() {
    QByteArray answer = "150 10000 definitions retrieved\r\n";
    const QByteArray senses = QStringLiteral("الكتاب، المجلد، الدفتر\r\n").toUtf8();
    for (int i = 0; i < 10000; ++i) {
        answer += "151 \"book\" fd-eng-ara \"English-Arabic FreeDict Dictionary ver. 0.6.3\"\r\n";
        answer += "Book " + QByteArray::number(i) + " /b\xCB\x88\xCA\x8Ak/\r\n..stuffed line\r\n";
        answer += senses + senses + senses + senses + ".\r\n";
    }
    return answer + "250 ok\r\n";
}

void DefineAnswer10kDefinitions(benchmark::State& state) {
    const QByteArray answer = largeAnswer();
    StandInDictServer server;
    for (auto _ : state) {
        server.addClientReply();
        server.addReply(answer);
        DictClient client(QStringLiteral("127.0.0.1"), server.port());
        client.Connect();
        benchmark::DoNotOptimize(client.Define(QStringLiteral("fd-eng-ara"), QStringLiteral("book")));
        client.Quit();
    }
    state.SetBytesProcessed(state.iterations() * answer.size());
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(DefineAnswer10kDefinitions)->Unit(benchmark::kMillisecond)->UseRealTime();

// One dictd for both lookups below, so that they ask the same server in the same state.
Dictd& sharedDictd() {
    static Dictd dictd;
    return dictd;
}

// One whole lookup of one word as the window makes it, from connect to QUIT, against dictd.
void DefineOneWordOnDictd(benchmark::State& state) {
    Dictd& dictd = sharedDictd();
    if (!dictd.startError().isEmpty()) {
        state.SkipWithError(dictd.startError().toLocal8Bit().constData());
        return;
    }
    DictionaryConfig config;
    config.servers = QStringList{dictd.url()};
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Define(config, QStringLiteral("book"), TranslationDirection::EnglishToArabic));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DefineOneWordOnDictd)->Unit(benchmark::kMillisecond)->UseRealTime();

// A word without entry: the close headwords are asked for after the answer, in a second write.
void DefineMissingWordOnDictd(benchmark::State& state) {
    Dictd& dictd = sharedDictd();
    if (!dictd.startError().isEmpty()) {
        state.SkipWithError(dictd.startError().toLocal8Bit().constData());
        return;
    }
    DictionaryConfig config;
    config.servers = QStringList{dictd.url()};
    for (auto _ : state)
        benchmark::DoNotOptimize(
            Define(config, QStringLiteral("bookx"), TranslationDirection::EnglishToArabic));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DefineMissingWordOnDictd)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of the lookup above: the same exchange by a plain socket that writes the three
// commands at once and reads to the final status line, QUIT's 221.
std::size_t minimalLookup(quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const char commands[] = "CLIENT minimal\r\nDEFINE fd-eng-ara \"book\"\r\nQUIT\r\n";
        if (::send(fd, commands, sizeof commands - 1, MSG_NOSIGNAL) == ssize_t(sizeof commands - 1)) {
            char chunk[16384];
            ssize_t n;
            while (answer.find("\r\n221 ") == std::string::npos &&
                   (n = ::recv(fd, chunk, sizeof chunk, 0)) > 0)
                answer.append(chunk, std::size_t(n));
        }
    }
    if (fd >= 0)
        ::close(fd);
    return answer.size();
}

void MinimalClientOneWordOnDictd(benchmark::State& state) {
    Dictd& dictd = sharedDictd();
    if (!dictd.startError().isEmpty()) {
        state.SkipWithError(dictd.startError().toLocal8Bit().constData());
        return;
    }
    for (auto _ : state)
        if (minimalLookup(dictd.port()) == 0) {
            state.SkipWithError("dictd gave no answer to the minimal client");
            return;
        }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(MinimalClientOneWordOnDictd)->Unit(benchmark::kMillisecond)->UseRealTime();

// The two lookups above taken in turn, so that both see the same machine load: the mean of each
// in milliseconds and their ratio (the client's goal: at most 1.2).
void ClientOverMinimalOnDictd(benchmark::State& state) {
    Dictd& dictd = sharedDictd();
    if (!dictd.startError().isEmpty()) {
        state.SkipWithError(dictd.startError().toLocal8Bit().constData());
        return;
    }
    DictionaryConfig config;
    config.servers = QStringList{dictd.url()};
    using Clock = std::chrono::steady_clock;
    Clock::duration client{}, minimal{};
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(
            Define(config, QStringLiteral("book"), TranslationDirection::EnglishToArabic));
        const auto between = Clock::now();
        benchmark::DoNotOptimize(minimalLookup(dictd.port()));
        client += between - start;
        minimal += Clock::now() - between;
    }
    const auto milliseconds = [&](Clock::duration total) {
        return std::chrono::duration<double, std::milli>(total).count() / double(state.iterations());
    };
    state.counters["client_ms"] = milliseconds(client);
    state.counters["minimal_ms"] = milliseconds(minimal);
    state.counters["ratio"] = milliseconds(client) / milliseconds(minimal);
}
BENCHMARK(ClientOverMinimalOnDictd)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
