#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

class AnswerSink;
class CancelFlag;
class HttpClient;

namespace ServiceRequest {
inline constexpr char ServiceHost[] = "translate.google.com";
inline constexpr char ServicePath[] = "/translate_a/t";
inline constexpr int PostThreshold = 1960;
QUrl ServiceUrl(); // https://ServiceHost
// An http:// or https:// address that names a server; anything else is never sent to.
bool IsServiceAddress(const QUrl& address);
} // namespace ServiceRequest

// UTF-16 to UTF-8 to form encoding (letters, digits and ! $ ' ( ) * - . @ _ kept, space as +,
// every other byte %XX); stops at the first NUL.
QByteArray FormEncode(const QString& text);
// The answer body from UTF-8; an invalid sequence empties the whole text.
QString DecodeAnswer(const QByteArray& body);

// Puts the fixed request header profile into the client.
void PrepareRequest(HttpClient& http);
// Sends the request by GET, or by POST from the threshold on, and returns the answer body;
// throws HttpError.
QByteArray SendTranslationRequest(HttpClient& http, const QString& sourceText, const QString& sourceCode,
                                  const QString& targetCode,
                                  const QUrl& service = ServiceRequest::ServiceUrl(),
                                  CancelFlag* cancel = nullptr);
// The same, handing the answer body to `answer` as it arrives.
void SendTranslationRequest(HttpClient& http, const QString& sourceText, const QString& sourceCode,
                            const QString& targetCode, const QUrl& service, AnswerSink& answer,
                            CancelFlag* cancel = nullptr);
// Never throws for a failed exchange: the answer text is then the failure's message.
QString RequestTranslation(HttpClient& http, const QString& sourceText, const QString& sourceCode,
                           const QString& targetCode, const QUrl& service = ServiceRequest::ServiceUrl());
