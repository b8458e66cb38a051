/*
 * Writes texts as parameters of a dictionary protocol line and splits a received line back into
 * its parameters. DictArgument passes a plain atom through and leaves everything else to
 * DictQuoted; DictParameters undoes both forms in one pass over the bytes. Nothing is kept between
 * calls.
 */
#include "dictionary/DictSyntax.h"

#include <algorithm>

namespace {

bool isControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool isAtomChar(char32_t c) {
    return !isControl(c) && c != ' ' && c != '"' && c != '\'' && c != '\\';
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

QByteArray DictQuoted(const QString& text) {
    QString quoted;
    quoted.reserve(text.size() + 2);
    quoted += QLatin1Char('"');
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += isControl(c.unicode()) ? QChar(QLatin1Char(' ')) : c;
    }
    quoted += QLatin1Char('"');
    return quoted.toUtf8();
}

QByteArray DictArgument(const QString& text) {
    // Emptiness is tested apart because all_of is true for an empty range: bare, an empty text
    // would vanish from the line, while quoted it stays a parameter.
    const bool atom = !text.isEmpty() &&
                      std::all_of(text.begin(), text.end(), [](QChar c) { return isAtomChar(c.unicode()); });
    return atom ? text.toUtf8() : DictQuoted(text);
}

QStringList DictParameters(const QByteArray& line) {
    QStringList parameters;
    qsizetype i = 0;
    const qsizetype size = line.size();
    while (i < size) {
        while (i < size && isBlank(line[i]))
            ++i;
        if (i == size)
            break;
        // One parameter: atoms and quoted strings written together join into one.
        QByteArray parameter;
        char quote = 0;
        for (; i < size && (quote || !isBlank(line[i])); ++i) {
            const char c = line[i];
            // Escapes are handled before the quote tests, inside and outside quotes, so an escaped
            // quote neither opens nor closes a string. A backslash ending the line is kept.
            if (c == '\\' && i + 1 < size)
                parameter += line[++i];
            else if (quote && c == quote)
                quote = 0;
            else if (!quote && (c == '"' || c == '\''))
                quote = c;
            else
                parameter += c;
        }
        parameters << QString::fromUtf8(parameter);
    }
    return parameters;
}
