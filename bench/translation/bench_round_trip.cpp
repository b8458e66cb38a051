#include "support/StandInService.h"
#include "support/TestCertificates.h"
#include "translation/HttpClient.h"
#include "translation/ResultParser.h"
#include "translation/ServiceRequest.h"
#include "translation/Translation.h"

#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <memory>

namespace {

// 45 characters repeated 20 times: 900 characters of source text.
const QString SourceText = QStringLiteral("The quick brown fox jumps over the lazy dog. ").repeated(20);

// The throwaway authority of the TLS round trips, trusted through SSL_CERT_FILE as by any
// OpenSSL program.
const TestCertificates& certificates() {
    static const TestCertificates made;
    return made;
}

std::unique_ptr<StandInService> standIn(bool tls) {
    if (!tls)
        return std::make_unique<StandInService>();
    const TestCertificates& made = certificates();
    return std::make_unique<StandInService>(made.certificateFile(TestCertificates::Server::Trusted),
                                            made.keyFile());
}

// The entry point on loopback: preparation, a new connection (and TLS handshake), the exchange,
// parsing.
void TranslateLoopback(benchmark::State& state, bool tls) {
    const auto service = standIn(tls);
    HttpClient http;
    for (auto _ : state) {
        // The client is reused from one round to the next, while the null argument and the service
        // address stay the same.
        const TranslationOutcome outcome = Translate(http, SourceText, "en", "ar", nullptr, service->url());
        // Leaving a benchmark loop early is allowed only once the run has been marked as skipped.
        if (!outcome.Translated())
            return state.SkipWithError(qPrintable(outcome.ShownText()));
    }
    state.SetItemsProcessed(state.iterations());
}
void BM_TranslateLoopback(benchmark::State& state) {
    TranslateLoopback(state, false);
}
void BM_TranslateTlsLoopback(benchmark::State& state) {
    TranslateLoopback(state, true);
}
BENCHMARK(BM_TranslateLoopback)->Unit(benchmark::kMicrosecond);

// Write callback of libcurl, which may call it several times for one answer, so each piece is
// appended. The data has no terminating zero, hence the explicit length. Returning anything but
// the full byte count would make libcurl abort the transfer.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* body) {
    static_cast<QByteArray*>(body)->append(data, qsizetype(size * count));
    return size * count;
}

// The same request bytes by libcurl, a new connection each time; over TLS it verifies the
// stand-in against the same authority.
void CurlLoopback(benchmark::State& state, bool tls) {
    const auto service = standIn(tls);
    HttpClient http;
    // This client sends nothing here. It is prepared only so that its request fields can be copied
    // into the header lines for libcurl.
    PrepareRequest(http);
    const HttpClient::RequestFields& f = http.Request;
    const QByteArray url = service->url().toEncoded() + ServiceRequest::ServicePath +
                           "?client=o&hl=en&multires=1&ie=UTF-8&oe=UTF-8&text=" + FormEncode(SourceText) +
                           "&sl=en&tl=ar";
    const QByteArray authority = certificates().authorityFile().toLocal8Bit();
    const QList<QByteArray> lines = {"Connection: " + f.Connection,
                                     "Content-Type: " + f.ContentType,
                                     "Cache-control: " + f.CacheControl,
                                     "Pragma: " + f.Pragma,
                                     "Accept: " + f.Accept,
                                     "Accept-Language: " + f.AcceptLanguage,
                                     "Referer: " + f.Referer,
                                     "User-Agent: " + f.UserAgent};
    // curl_slist_append copies each string, but a handle keeps only a pointer to the list, so the
    // list must outlive every transfer that uses it.
    curl_slist* headers = nullptr;
    for (const QByteArray& line : lines)
        headers = curl_slist_append(headers, line.constData());
    for (auto _ : state) {
        // Open connections are kept with the handle, so a fresh handle per round forces a new
        // connection and, over TLS, a full handshake.
        CURL* curl = curl_easy_init();
        QByteArray body;
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
        if (tls) {
            curl_easy_setopt(curl, CURLOPT_CAINFO, authority.constData());
            // Sets the lowest version accepted, TLS 1.2. The option is read as a long from a
            // variable argument list, which is why the constant is cast.
            curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
        }
        const CURLcode result = curl_easy_perform(curl);
        // Released before the result is checked, so that a failed transfer gives its handle back
        // too.
        curl_easy_cleanup(curl);
        if (result != CURLE_OK || body.isEmpty())
            return state.SkipWithError(curl_easy_strerror(result));
        benchmark::DoNotOptimize(body);
    }
    curl_slist_free_all(headers);
    state.SetItemsProcessed(state.iterations());
}
void BM_CurlLoopback(benchmark::State& state) {
    CurlLoopback(state, false);
}
void BM_CurlTlsLoopback(benchmark::State& state) {
    CurlLoopback(state, true);
}
// Benchmarks run in the order of registration: the plain pair comes first, then the TLS pair,
// which puts each translation next to its libcurl counterpart in the report.
BENCHMARK(BM_CurlLoopback)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TranslateTlsLoopback)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CurlTlsLoopback)->Unit(benchmark::kMicrosecond);

// An answer that sets as many distinct cookies as 60 000 bytes of header lines hold (about
// 2 300), taken by a new client each time.
void BM_CookiesOfOneAnswer(benchmark::State& state) {
    QByteArray lines;
    int cookies = 0;
    // The running number makes each name distinct, so no cookie replaces an earlier one. The final
    // count turns the item rate into cookies per second.
    for (; lines.size() < 60000; ++cookies)
        lines += "Set-Cookie: c" + QByteArray::number(cookies) + "=v; Path=/\r\n";
    StandInService service;
    for (auto _ : state) {
        service.enqueueRaw("HTTP/1.1 200 OK\r\n" + lines + "Content-Length: 2\r\n\r\nok");
        HttpClient http;
        if (http.Get(service.url()) != "ok")
            return state.SkipWithError("no answer");
    }
    state.SetItemsProcessed(state.iterations() * cookies);
}
BENCHMARK(BM_CookiesOfOneAnswer)->Unit(benchmark::kMillisecond);

// Reads one figure from the process status. For "VmRSS:" a line such as "VmRSS:   1234 kB" is cut
// to "1234 kB" and gives 1234. The field must include its colon, since lines are matched by
// prefix. Gives -1 when the status cannot be read or has no such line.
long statusKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(strlen(field))).trimmed().split(' ').first().toLong();
    return -1;
}

// The shapes differ in how they grow as a QString, which takes two bytes for each of these
// characters: English text doubles, while Arabic letters already take two bytes in UTF-8.
enum class Shape { ArabicText, EnglishText, EnglishSentences };

// A 50 MiB answer: one sentence of Arabic text (two bytes a letter) or of English, or English
// in sentences of about 150 bytes as the service sends them, each with its original.
QByteArray LargeAnswer(Shape shape) {
    const qsizetype size = qsizetype(50) << 20;
    QByteArray body;
    if (shape == Shape::EnglishSentences) {
        body = R"({"sentences":[)";
        // The 200 bytes held back cover the last sentence added and the closing entry, so the body
        // stays under 50 MiB. The closing entry also follows the last comma, which keeps the JSON
        // valid.
        for (int i = 0; body.size() < size - 200; ++i)
            body += R"({"trans":"Sentence )" + QByteArray::number(i) +
                    R"( of the translated text, quoted and so on. ","orig":"Original sentence )" +
                    QByteArray::number(i) + R"(.","backend":3},)";
        body += R"({"trans":"."}]})";
    } else {
        // The Arabic word is five two-byte letters and a space: 11 bytes, but 6 QString units. The
        // English one is 6 of each.
        const QByteArray word = shape == Shape::ArabicText
                                    ? QByteArray("\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 ")
                                    : QByteArray("hello ");
        const QByteArray head = R"({"sentences":[{"trans":")";
        const QByteArray tail = R"("}]})";
        // The division rounds down to whole words, so no character is cut in half and the body
        // falls short of the size by less than one word.
        body = head + word.repeated((size - head.size() - tail.size()) / word.size()) + tail;
    }
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Peak resident memory above the idle process while one 50 MiB answer is translated: the
// high-water mark is reset (clear_refs 5) once the answer waits in the stand-in.
void PeakMemory(benchmark::State& state, Shape shape, bool described) {
    StandInService service;
    const QByteArray answer = LargeAnswer(shape);
    HttpClient http;
    long aboveIdleKb = 0;
    for (auto _ : state) {
        service.enqueueRaw(answer);
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
            return state.SkipWithError("cannot reset the peak");
        // QFile buffers the write, so the reset reaches the kernel only on closing, which must
        // come before the idle figure is read.
        clear.close();
        const long idleKb = statusKb("VmRSS:");
        qsizetype shown = 0;
        if (described) {
            // The exchange as the described interface does it: answer text, then parsing.
            PrepareRequest(http);
            QString result, error;
            ParseTranslation(RequestTranslation(http, QStringLiteral("x"), "en", "ar", service.url()), result,
                             error);
            shown = result.size();
        } else {
            shown = Translate(http, QStringLiteral("x"), "en", "ar", nullptr, service.url()).text.size();
        }
        // The translated text is already freed here, but the high-water mark still holds the peak.
        aboveIdleKb = statusKb("VmHWM:") - idleKb;
        // Even the Arabic answer carries about 28 million units of text, so fewer than 10 485 760
        // means that the translation failed or was cut short.
        if (shown < (10 << 20))
            return state.SkipWithError("no translation");
    }
    state.counters["answer_MiB"] = double(answer.size()) / (1 << 20);
    state.counters["peak_above_idle_MiB"] = double(aboveIdleKb) / 1024;
    // A rise of 102 400 kB over a 50 MiB answer gives a peak of 100 MiB, or 2 times the answer.
    state.counters["times_answer"] = double(aboveIdleKb) * 1024 / double(answer.size());
}
void BM_PeakMemory50MiBArabic(benchmark::State& state) {
    PeakMemory(state, Shape::ArabicText, false);
}
void BM_PeakMemory50MiBEnglish(benchmark::State& state) {
    PeakMemory(state, Shape::EnglishText, false);
}
void BM_PeakMemory50MiBEnglishSentences(benchmark::State& state) {
    PeakMemory(state, Shape::EnglishSentences, false);
}
void BM_PeakMemory50MiBArabicDescribedPath(benchmark::State& state) {
    PeakMemory(state, Shape::ArabicText, true);
}
// One iteration only: a second could reuse heap memory that the first left resident and so show a
// smaller rise.
BENCHMARK(BM_PeakMemory50MiBArabic)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PeakMemory50MiBEnglish)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PeakMemory50MiBEnglishSentences)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PeakMemory50MiBArabicDescribedPath)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Must be set before the first TLS exchange, because OpenSSL looks the variable up when it
    // loads its default authorities.
    qputenv("SSL_CERT_FILE", certificates().authorityFile().toLocal8Bit());
    // Global set-up comes before any handle is made, and its counterpart runs after the last
    // benchmark.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    curl_global_cleanup();
    return 0;
}
