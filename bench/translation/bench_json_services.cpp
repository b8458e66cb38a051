#include "support/LibreTranslateStandIn.h"
#include "support/LingvaStandIn.h"
#include "translation/HttpClient.h"
#include "translation/LibreTranslate.h"
#include "translation/Lingva.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

namespace {

// About 1 MB of translated text, Arabic and Latin mixed, with escapes and line breaks.
QString translatedText() {
    QString text;
    for (int i = 0; i < 10000; ++i)
        text += QStringLiteral("Sentence %1, \"quoted\" and مرحبا.\n").arg(i);
    return text;
}

QByteArray answer(const char* member) {
    return QJsonDocument(QJsonObject{{QLatin1String(member), translatedText()}})
        .toJson(QJsonDocument::Compact);
}

// A whole exchange on loopback: the request, the 1 MB answer, its JSON read.
void LibreTranslateRoundTrip1MB(benchmark::State& state) {
    LibreTranslateStandIn server;
    const QByteArray body = answer("translatedText");
    const QByteArray raw = LibreTranslateStandIn::Answer(200, body);
    HttpClient http;
    for (auto _ : state) {
        server.service().enqueueRaw(raw);
        benchmark::DoNotOptimize(LibreTranslate::Translate(http, server.url(), QStringLiteral("key"),
                                                           QStringLiteral("Hello"), "en", "ar"));
    }
    state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(LibreTranslateRoundTrip1MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// The request target of a 100 KB text, percent-encoded as one segment.
void LingvaTarget100KB(benchmark::State& state) {
    const QString text = translatedText().left(100000);
    const QUrl address(QStringLiteral("https://lingva.example/prefix/"));
    for (auto _ : state)
        benchmark::DoNotOptimize(Lingva::RequestTarget(address, text, "en", "ar"));
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}
BENCHMARK(LingvaTarget100KB)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
