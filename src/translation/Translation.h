#pragma once

#include "translation/ServiceRequest.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <utility>

class CancelFlag;
class HttpClient;
class HttpError;

// What a translation came to: the text to show, a failure with its fixed text and its cause,
// or a cancel.
struct TranslationOutcome {
    enum class Result { Translated, Failed, Cancelled };
    static constexpr char CancelledText[] = "Translation cancelled.";
    static constexpr char NotStartedText[] = "Translation could not start.";

    Result result = Result::Failed;
    QString text;  // the translation, or the failure's fixed text
    QString cause; // for a failure: what happened, in words a user can act on
    // Through a chain of services: the title of the one that gave the outcome, and whether it
    // came after the first one of the order.
    QString service;
    bool byLaterService = false;
    // A service answered 429: it wants fewer requests from this address.
    bool tooManyRequests = false;
    // By a later service: why each one before it was passed over, "title: cause".
    QStringList passedOver;

    static TranslationOutcome Of(Result result, QString text = QString(), QString cause = QString()) {
        TranslationOutcome outcome;
        outcome.result = result;
        outcome.text = std::move(text);
        outcome.cause = std::move(cause);
        return outcome;
    }

    bool Translated() const { return result == Result::Translated; }
    // The translation; a failure's fixed text with its cause on the next line; the cancel text;
    // in the language the window handed in (UserText), English otherwise.
    QString ShownText() const;
};

// One translation: prepares the request, exchanges it with the service, parses the answer and
// replaces the escaped sequences. Runs on any thread; the cancel flag stops it from another.
// Whatever fails on the way, memory running out included, ends as a failure with its cause.
TranslationOutcome Translate(HttpClient& http, const QString& sourceText, const QString& sourceCode,
                             const QString& targetCode, CancelFlag* cancel = nullptr,
                             const QUrl& service = ServiceRequest::ServiceUrl());

// The failure of a translation that ran out of memory.
TranslationOutcome OutOfMemory();
// The outcome of a failed exchange: a cancel, or a failure with the fixed text and the cause.
TranslationOutcome ExchangeFailed(const HttpError& error);
bool IsTooManyRequests(const HttpError& error);
// A failure with one of ResultParser's fixed texts.
TranslationOutcome TranslationFailed(const char* fixedText, const QString& cause);

// Every occurrence of the six escaped sequences ("\u0026lt;" and its kin, letter case ignored),
// one sequence after the other in their fixed order, by its character.
QString UnescapeSequences(QString text);

// The source text as it is sent: without the blanks and control characters at its ends.
QString TrimSourceText(const QString& text);
