#include "dictionary/DictClient.h"
#include "dictionary/Dictionary.h"
#include "support/Dictd.h"
#include "support/StandInDictServer.h"

#include <benchmark/benchmark.h>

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

// One whole lookup of one word as the window makes it, from connect to QUIT, against dictd.
void DefineOneWordOnDictd(benchmark::State& state) {
    Dictd dictd;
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

} // namespace

BENCHMARK_MAIN();
