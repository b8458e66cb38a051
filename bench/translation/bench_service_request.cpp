#include "support/StandInService.h"
#include "translation/HttpClient.h"
#include "translation/ServiceRequest.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr qsizetype OneMegabyte = 1 << 20;

// About 1 MB of UTF-8: English and Arabic words, punctuation and line breaks.
QString mixedText() {
    const QString words[] = {QStringLiteral("The"),         QStringLiteral("translation,"),
                             QString::fromUtf8("مرحبا"),    QStringLiteral("world!"),
                             QString::fromUtf8("بالعالم"),  QStringLiteral("100%"),
                             QString::fromUtf8("الترجمة."), QStringLiteral("\r\n")};
    QString text;
    // The size is checked once per chunk because each check converts the whole text. A chunk holds
    // each of the eight words 512 times, 37 888 bytes in all, so the loop stops after 28 chunks at
    // 1 060 864 bytes.
    for (int i = 0; text.toUtf8().size() < OneMegabyte; ++i) {
        QString chunk;
        for (int j = 0; j < 4096; ++j)
            chunk += words[(i + j) % 8] + ' ';
        text += chunk;
    }
    return text;
}

void FormEncodeMixed1MB(benchmark::State& state) {
    const QString text = mixedText();
    for (auto _ : state)
        benchmark::DoNotOptimize(FormEncode(text));
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}
BENCHMARK(FormEncodeMixed1MB);

void DecodeAnswerMixed1MB(benchmark::State& state) {
    const QByteArray body = mixedText().toUtf8();
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeAnswer(body));
    state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(DecodeAnswerMixed1MB);

void DecodeAnswerAscii1MB(benchmark::State& state) {
    // Pure ASCII, one byte per character, in contrast to the mixed text above.
    const QByteArray body = QByteArray(R"({"trans":"Hello world. ","orig":"x"},)").repeated(OneMegabyte / 36);
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeAnswer(body));
    state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(DecodeAnswerAscii1MB);

void RoundTripOurClient(benchmark::State& state) {
    StandInService service;
    HttpClient http;
    for (auto _ : state) {
        // Prepared anew in each round, so the preparation is part of the measured time.
        PrepareRequest(http);
        benchmark::DoNotOptimize(
            RequestTranslation(http, QStringLiteral("Hello world"), "en", "ar", service.url()));
    }
    state.SetItemsProcessed(state.iterations());
}
// Wall-clock time, since much of an exchange is spent waiting, which the CPU time of this thread
// would leave out.
BENCHMARK(RoundTripOurClient)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same GET with the same header lines, made by a curl process.
void RoundTripCurl(benchmark::State& state) {
    StandInService service;
    // The address is quoted because the shell would otherwise end the command at the first &. The
    // time includes starting the shell and curl.
    const QByteArray command =
        "curl -s -o /dev/null -H 'Connection: close' -H 'Content-Type: application/x-www-form-urlencoded' "
        "-H 'Cache-control: no-cache' -H 'Pragma: no-cache' -H 'Accept: */*' -H 'Accept-Language: en' "
        "-e 'http://www.zarnovel.example/' -A 'Mozilla/5.0' "
        "'" +
        service.url().toEncoded() +
        "/translate_a/t?client=o&hl=en&multires=1&ie=UTF-8&oe=UTF-8&text=Hello+world&sl=en&tl=ar'";
    for (auto _ : state)
        if (std::system(command.constData()) != 0)
            state.SkipWithError("curl failed");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RoundTripCurl)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(200);

} // namespace

BENCHMARK_MAIN();
