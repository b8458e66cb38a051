#include "translation/ResultParser.h"

#include "translation/AnswerReader.h"

// Answers of another shape than the service's: a "sentences" member that is not an array
// (null included) makes the whole answer a parse error, since there is nothing to read in it;
// an element that is not an object with a string "trans" member is skipped, so that one odd
// sentence does not cost the rest of the translation.

void MendLoneSurrogates(QString& text) {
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

bool ParseAnswerBody(QByteArray body, QString& resultText) {
    AnswerReader reader;
    reader.Add(body.constData(), body.size());
    body = QByteArray();
    return reader.Finish(resultText);
}

void ParseTranslation(const QString& answer, QString& resultText, QString& errorText) {
    resultText.clear();
    errorText.clear();
    if (answer == QLatin1String(ResultParser::ConnectionClosedAnswer)) {
        errorText = QLatin1String(ResultParser::ConnectionClosedError);
        return;
    }
    QString mended = answer;
    MendLoneSurrogates(mended);
    if (!ParseAnswerBody(mended.toUtf8(), resultText))
        errorText = QLatin1String(ResultParser::ParseError);
}
