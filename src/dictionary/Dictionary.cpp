/*
 * Turns a user's text into a dictionary outcome by asking the configured servers in order until
 * one answers. Each address is parsed into a host and port, then a fresh client connects, asks for
 * definitions, asks for close headwords if there are none, and quits. Client failures arrive as
 * DictError; they are collected as causes while the next server is tried, except a cancel, which
 * ends the whole lookup. The outcome's result then decides whether its plain text is built from
 * entries, from suggestions or from the causes.
 */
#include "dictionary/Dictionary.h"

#include "core/UserText.h"

#include "translation/CancelFlag.h"

#include <QUrl>

#include <optional>

using Result = DictionaryOutcome::Result;

namespace {

constexpr qsizetype MostSuggestions = 10;

struct Server {
    QString host;
    int port = 0;
};

std::optional<Server> parseServer(const QString& address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("dict"), Qt::CaseInsensitive) != 0 ||
        url.host().isEmpty())
        return std::nullopt;
    return Server{url.host(), url.port(DictClient::DefaultPort)};
}

// The direction of the first character that has a strong one; none when no character has.
std::optional<bool> firstStrongRightToLeft(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // A character outside the basic plane takes two UTF-16 units, which must be joined before
        // its direction can be looked up; the extra increment skips the second unit.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        switch (QChar::direction(c)) {
        case QChar::DirL:
            return false;
        case QChar::DirR:
        case QChar::DirAL:
            return true;
        default:
            break;
        }
    }
    return std::nullopt;
}

// A definition's first line is its headword (with a pronunciation in the FreeDict databases):
// the lines after it say which way the senses read.
bool sensesRightToLeft(const QString& text) {
    // With "book" on the first line and Arabic below, the result is true although the headword
    // reads left to right. The whole text decides only when there is no second line or the later
    // lines hold no strong character, and left to right is the last resort.
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
    if (lineEnd >= 0)
        if (const auto rightToLeft = firstStrongRightToLeft(QStringView(text).mid(lineEnd + 1)))
            return *rightToLeft;
    return firstStrongRightToLeft(text).value_or(false);
}

DictionaryEntry entry(const DictDefinition& definition) {
    return {definition.word, definition.database, definition.description, definition.text,
            sensesRightToLeft(definition.text)};
}

// Headwords close to a word that has no entry. The lookup has its answer already, so a server
// that fails here only leaves the list empty; a cancel still ends the lookup.
QStringList suggestions(DictClient& client, const QString& database, const QString& word) {
    QStringList words;
    try {
        // The same headword can come back from several databases when "*" is asked, so repeats are
        // dropped, as is the word itself in any case.
        for (const DictMatch& match : client.Match(database, QStringLiteral("."), word))
            if (!words.contains(match.word) && match.word.compare(word, Qt::CaseInsensitive) != 0 &&
                words.size() < MostSuggestions)
                words << match.word;
    } catch (const DictError& error) {
        if (error.kind() == DictError::Kind::Cancelled)
            throw;
    }
    return words;
}

// The outcome is taken by value, so a server that fails halfway leaves the caller's copy clean for
// the next one.
DictionaryOutcome lookUp(const Server& server, const DictionaryConfig& config, DictionaryOutcome outcome,
                         CancelFlag* cancel) {
    DictClient client(server.host, server.port, config.limits);
    outcome.server = client.Destination();
    client.Connect(cancel);
    for (const DictDefinition& definition : client.Define(outcome.database, outcome.word))
        outcome.entries << entry(definition);
    // Must come before Quit, which closes the connection. If the match fails the connection is
    // already closed, and Quit tolerates that.
    if (outcome.entries.isEmpty())
        outcome.suggestions = suggestions(client, outcome.database, outcome.word);
    client.Quit();
    outcome.result = outcome.entries.isEmpty() ? Result::NoEntry : Result::Found;
    return outcome;
}

bool meansNoDictionary(DictError::Kind kind) {
    return kind == DictError::Kind::NoServer || kind == DictError::Kind::NoDatabase;
}

} // namespace

bool IsDictionaryServer(const QString& address) {
    return parseServer(address).has_value();
}

bool IsDictionaryText(const QString& text) {
    const QString words = text.simplified();
    // Fewer than three blanks means at most three words: "New York City" has two and passes. The
    // size limit counts UTF-8 bytes, not characters.
    return !words.isEmpty() && words.count(QLatin1Char(' ')) < 3 &&
           words.toUtf8().size() <= MaxDictionaryTextBytes;
}

DictionaryOutcome Define(const DictionaryConfig& config, const QString& text, TranslationDirection direction,
                         CancelFlag* cancel) {
    DictionaryOutcome outcome;
    outcome.word = text.simplified();
    outcome.database = config.Database(direction);
    QStringList causes;
    // Stays true only while every failure means a missing server or database; an empty server list
    // leaves it true as well.
    bool noDictionary = true;
    bool cancelled = false;
    for (const QString& address : config.servers) {
        cancelled = cancel && cancel->IsCancelled();
        if (cancelled)
            break;
        const std::optional<Server> server = parseServer(address);
        if (!server) {
            causes << UserText::Get("strDictBadAddress").arg(address);
            noDictionary = false;
            continue;
        }
        try {
            // An answer without entries also returns here, so later servers are asked only after a
            // failure.
            return lookUp(*server, config, outcome, cancel);
        } catch (const DictError& error) {
            cancelled = error.kind() == DictError::Kind::Cancelled;
            if (cancelled)
                break;
            causes << error.message();
            noDictionary = noDictionary && meansNoDictionary(error.kind());
        } catch (const std::bad_alloc&) {
            causes << UserText::Get("strDictNoMemory").arg(server->host).arg(server->port);
            noDictionary = false;
        }
    }
    if (cancelled) {
        outcome.result = Result::Cancelled;
        outcome.cause = UserText::Get("strDictCancelled");
        return outcome;
    }
    if (causes.isEmpty())
        causes << UserText::Get("strDictNoServer");
    outcome.result = noDictionary ? Result::NoDictionary : Result::Failed;
    if (noDictionary)
        causes << UserText::Get("strDictInstall");
    outcome.cause = causes.join(QLatin1Char('\n'));
    return outcome;
}

QString DictionaryOutcome::PlainText() const {
    if (result == Result::NoEntry) {
        QString text = UserText::Get("strDictNoEntry").arg(word, database);
        if (!suggestions.isEmpty())
            text += QLatin1Char('\n') +
                    UserText::Get("strDictCloseHeadwords").arg(suggestions.join(QStringLiteral(", ")));
        return text;
    }
    if (result != Result::Found)
        return cause;
    QStringList blocks;
    for (const DictionaryEntry& entry : entries) {
        QString block = entry.description.isEmpty()
                            ? UserText::Get("strDictFrom").arg(entry.database) + QLatin1Char('\n')
                            : UserText::Get("strDictFromNamed").arg(entry.description, entry.database) +
                                  QLatin1Char('\n');
        // The heading already ends in a line break, so the first pass leaves a blank line under
        // it; each text line is indented by two blanks.
        for (const QString& line : entry.text.split(QLatin1Char('\n')))
            block += QStringLiteral("\n  ") + line;
        blocks << block;
    }
    return blocks.join(QStringLiteral("\n\n"));
}
