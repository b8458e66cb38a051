#include "translation/ServiceRequest.h"

#include "core/ProductProfile.h"
#include "translation/HttpClient.h"
#include "translation/LenientUtf8.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

constexpr char UserAgent[] = "Mozilla/5.0 (Windows; U; Windows NT 6.1; en-US) AppleWebKit/534.13 "
                             "(KHTML, like Gecko) Chrome/9.0.597.67 Safari/534";

// The form encoding of each byte value: up to three characters, the count in the fourth byte.
// Writing all four bytes at once and advancing by the count keeps the loop free of branches.
using EncodedByte = std::array<char, 4>;

constexpr bool keptAsIs(unsigned b) {
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
           std::string_view("!$'()*-.@_").find(char(b)) != std::string_view::npos;
}

constexpr std::array<EncodedByte, 256> makeEncodeTable() {
    constexpr char hex[] = "0123456789ABCDEF";
    std::array<EncodedByte, 256> table{};
    for (unsigned b = 0; b < 256; ++b) {
        if (keptAsIs(b))
            table[b] = {char(b), 0, 0, 1};
        else if (b == ' ')
            table[b] = {'+', 0, 0, 1};
        else
            table[b] = {'%', hex[b >> 4], hex[b & 15], 3};
    }
    return table;
}

constexpr auto EncodeTable = makeEncodeTable();

inline char* put(char* out, unsigned byte) {
    const EncodedByte& e = EncodeTable[byte];
    std::memcpy(out, e.data(), 4);
    return out + e[3];
}

// Worst case per UTF-16 unit: three UTF-8 bytes of three characters each (a surrogate pair
// gives four bytes for two units, less per unit).
constexpr qsizetype MaxEncodedPerUnit = 9;

} // namespace

QUrl ServiceRequest::ServiceUrl() {
    return QUrl(QStringLiteral("https://") + QLatin1String(ServiceHost));
}

bool ServiceRequest::IsServiceAddress(const QUrl& address) {
    const QString scheme = address.scheme();
    return address.isValid() && !address.host().isEmpty() &&
           (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

QByteArray FormEncode(const QString& text) {
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    const char16_t* const end = p + text.size();
    QByteArray encoded(text.size() * MaxEncodedPerUnit + 4, Qt::Uninitialized);
    char* out = encoded.data();
    while (p < end) {
        char32_t c = *p++;
        if (c < 0x80) {
            if (c == 0)
                break;
            out = put(out, c);
        } else if (c < 0x800) {
            out = put(put(out, 0xC0 | (c >> 6)), 0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && p < end && QChar::isLowSurrogate(*p)) {
            c = QChar::surrogateToUcs4(char16_t(c), *p++);
            out = put(put(out, 0xF0 | (c >> 18)), 0x80 | ((c >> 12) & 0x3F));
            out = put(put(out, 0x80 | ((c >> 6) & 0x3F)), 0x80 | (c & 0x3F));
        } else {
            if (QChar::isSurrogate(c))
                c = QChar::ReplacementCharacter;
            out = put(put(put(out, 0xE0 | (c >> 12)), 0x80 | ((c >> 6) & 0x3F)), 0x80 | (c & 0x3F));
        }
    }
    encoded.truncate(out - encoded.data());
    return encoded;
}

QString DecodeAnswer(const QByteArray& body) {
    // Every byte gives at most one UTF-16 unit (four bytes give two).
    QString text(body.size(), Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(text.data());
    char16_t* out = begin;
    const auto* p = reinterpret_cast<const unsigned char*>(body.constData());
    if (!LenientUtf8::Decode(p, p + body.size(), out))
        return QString();
    text.truncate(out - begin);
    return text;
}

// One assignment of the whole field set: a field the profile does not name goes back to empty.
void PrepareRequest(HttpClient& http) {
    http.Request = HttpClient::RequestFields{.Connection = "close",
                                             .ContentType = "application/x-www-form-urlencoded",
                                             .CacheControl = "no-cache",
                                             .Pragma = "no-cache",
                                             .Host = ServiceRequest::ServiceHost,
                                             .Accept = "*/*",
                                             .AcceptLanguage = "en",
                                             .Referer = ProductProfile::HomePage,
                                             .UserAgent = UserAgent};
}

namespace {

// GET below the threshold, POST from it on; with a sink, the answer goes there, else it is
// returned.
template <class... Sink>
auto send(HttpClient& http, const QString& sourceText, const QString& sourceCode, const QString& targetCode,
          const QUrl& service, CancelFlag* cancel, Sink&... sink) {
    const QByteArray text = FormEncode(sourceText);
    // The codes are encoded as well, so that no caller can add parameters through them.
    const QByteArray sl = FormEncode(sourceCode);
    const QByteArray tl = FormEncode(targetCode);
    // The same parameters in the same order make the POST body and the GET query.
    const QList<QByteArray> parameters = {"client=o", "hl=en",        "multires=1", "ie=UTF-8",
                                          "oe=UTF-8", "text=" + text, "sl=" + sl,   "tl=" + tl};
    if (text.size() >= ServiceRequest::PostThreshold) {
        QUrl url = service;
        url.setPath(QLatin1String(ServiceRequest::ServicePath));
        return http.Post(url, parameters, sink..., cancel);
    }
    return http.Get(service, QByteArray(ServiceRequest::ServicePath) + '?' + parameters.join('&'), sink...,
                    cancel);
}

} // namespace

QByteArray SendTranslationRequest(HttpClient& http, const QString& sourceText, const QString& sourceCode,
                                  const QString& targetCode, const QUrl& service, CancelFlag* cancel) {
    return send(http, sourceText, sourceCode, targetCode, service, cancel);
}

void SendTranslationRequest(HttpClient& http, const QString& sourceText, const QString& sourceCode,
                            const QString& targetCode, const QUrl& service, AnswerSink& answer,
                            CancelFlag* cancel) {
    send(http, sourceText, sourceCode, targetCode, service, cancel, answer);
}

QString RequestTranslation(HttpClient& http, const QString& sourceText, const QString& sourceCode,
                           const QString& targetCode, const QUrl& service) {
    try {
        return DecodeAnswer(SendTranslationRequest(http, sourceText, sourceCode, targetCode, service));
    } catch (const AppException& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    }
}
