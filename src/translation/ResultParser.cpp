#include "translation/ResultParser.h"

#include "translation/ServiceRequest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cstdint>
#include <cstring>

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

// Well-formed UTF-8: no overlong form, no surrogate, nothing past U+10FFFF.
bool isStrictUtf8(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto* const end = p + bytes.size();
    while (p < end) {
        std::uint64_t word;
        if (end - p >= 8 && (std::memcpy(&word, p, 8), !(word & 0x8080808080808080ull))) {
            p += 8;
            continue;
        }
        const unsigned lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        const int more = lead >= 0xC2 && lead <= 0xDF   ? 1
                         : lead >= 0xE0 && lead <= 0xEF ? 2
                         : lead >= 0xF0 && lead <= 0xF4 ? 3
                                                        : 0;
        if (more == 0 || end - p < more + 1)
            return false;
        char32_t c = lead & (0x3F >> more);
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (p[i] & 0x3F);
        }
        if ((more == 2 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) ||
            (more == 3 && (c < 0x10000 || c > 0x10FFFF)))
            return false;
        p += more + 1;
    }
    return true;
}

// A surrogate half without its partner shows as the replacement character.
void mendLoneSurrogates(QString& text) {
    const auto isLone = [&text](qsizetype i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c))
            return i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate();
        return QChar::isLowSurrogate(c) && (i == 0 || !text.at(i - 1).isHighSurrogate());
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isSurrogate() && isLone(i))
            text[i] = QChar(QChar::ReplacementCharacter);
    }
}

bool readSentences(const QJsonValue& sentences, QString& resultText) {
    if (!sentences.isArray())
        return false;
    for (const QJsonValue& sentence : sentences.toArray()) {
        const QJsonValue trans = sentence.toObject().value(QLatin1String("trans"));
        if (trans.isString())
            resultText += trans.toString();
    }
    return true;
}

// Joins the first elements of the entries that are arrays starting with a string; false when
// there is none.
bool joinFirstStrings(const QJsonValue& entries, QString& resultText) {
    bool found = false;
    for (const QJsonValue& entry : entries.toArray()) {
        const QJsonValue first = entry[0];
        if (entry.isArray() && first.isString()) {
            resultText += first.toString();
            found = true;
        }
    }
    return found;
}

bool readDocument(const QJsonDocument& document, QString& resultText) {
    if (document.isObject())
        return readSentences(document.object().value(QLatin1String("sentences")), resultText);
    const QJsonValue top(document.array());
    return joinFirstStrings(top[0], resultText) || joinFirstStrings(top[0][0][0], resultText);
}

} // namespace

bool ParseAnswerBody(QByteArray body, QString& resultText) {
    resultText.clear();
    if (!isStrictUtf8(body)) {
        QString decoded = DecodeAnswer(body);
        body = QByteArray();
        mendLoneSurrogates(decoded);
        body = decoded.toUtf8();
    }
    bool ok = false;
    const QJsonDocument document = parseFirstValue(body, ok);
    body = QByteArray();
    if (!ok || !readDocument(document, resultText)) {
        resultText.clear();
        return false;
    }
    mendLoneSurrogates(resultText);
    return true;
}

void ParseTranslation(const QString& answer, QString& resultText, QString& errorText) {
    resultText.clear();
    errorText.clear();
    if (answer == QLatin1String(ResultParser::ConnectionClosedAnswer)) {
        errorText = QLatin1String(ResultParser::ConnectionClosedError);
        return;
    }
    QString mended = answer;
    mendLoneSurrogates(mended);
    if (!ParseAnswerBody(mended.toUtf8(), resultText))
        errorText = QLatin1String(ResultParser::ParseError);
}
