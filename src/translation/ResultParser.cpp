#include "translation/ResultParser.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

// Answers of another shape than the service's: a "sentences" member that is not an array
// (null included) makes the whole answer a parse error, since there is nothing to read in it;
// an element that is not an object with a string "trans" member is skipped, so that one odd
// sentence does not cost the rest of the translation.

namespace {

// One JSON value; text after the first complete value is ignored.
QJsonDocument parseFirstValue(const QByteArray& json, bool& ok) {
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error == QJsonParseError::GarbageAtEnd)
        document = QJsonDocument::fromJson(json.left(error.offset), &error);
    ok = error.error == QJsonParseError::NoError;
    return document;
}

} // namespace

void ParseTranslation(const QString& answer, QString& resultText, QString& errorText) {
    resultText.clear();
    errorText.clear();
    if (answer == QLatin1String(ResultParser::ConnectionClosedAnswer)) {
        errorText = QLatin1String(ResultParser::ConnectionClosedError);
        return;
    }
    bool ok = false;
    const QJsonDocument document = parseFirstValue(answer.toUtf8(), ok);
    const QJsonValue sentences = document.object().value(QLatin1String("sentences"));
    if (!ok || !document.isObject() || !sentences.isArray()) {
        errorText = QLatin1String(ResultParser::ParseError);
        return;
    }
    for (const QJsonValue& sentence : sentences.toArray()) {
        const QJsonValue trans = sentence.toObject().value(QLatin1String("trans"));
        if (trans.isString())
            resultText += trans.toString();
    }
}
