/*
 * Times ParseTranslation on an answer of 10 000 sentences and, next to it, QJsonDocument::fromJson
 * on the same text as a yardstick for a bare JSON read. Both build the answer before the loop, so
 * only the parsing is timed, and both report bytes and sentences per second.
 */
#include "translation/ResultParser.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>

namespace {

// 10 000 sentences, about 1 MB, in the service's shape.
QString serviceAnswer() {
    QString answer = QStringLiteral("{\"sentences\":[");
    for (int i = 0; i < 10000; ++i) {
        if (i > 0)
            answer += ',';
        answer +=
            QStringLiteral("{\"trans\":\"Sentence %1 of the translated text, \\u0026quot;quoted\\u0026quot; "
                           "and مرحبا. \",\"orig\":\"Original sentence %1.\",\"translit\":\"\","
                           "\"src_translit\":\"\",\"backend\":3}")
                .arg(i);
    }
    return answer + QStringLiteral("],\"src\":\"en\",\"server_time\":48}");
}

void ParseTranslation10kSentences(benchmark::State& state) {
    const QString answer = serviceAnswer();
    QString result;
    QString error;
    for (auto _ : state) {
        ParseTranslation(answer, result, error);
        benchmark::DoNotOptimize(result);
    }
    // Counted in UTF-8 so that the rate compares with the benchmark below; answer.size() would
    // count UTF-16 units.
    state.SetBytesProcessed(state.iterations() * answer.toUtf8().size());
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(ParseTranslation10kSentences)->Unit(benchmark::kMillisecond);

void BareFromJson10kSentences(benchmark::State& state) {
    const QByteArray json = serviceAnswer().toUtf8();
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(json));
    state.SetBytesProcessed(state.iterations() * json.size());
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BareFromJson10kSentences)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
