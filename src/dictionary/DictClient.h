#pragma once

#include "core/AppException.h"

#include <QList>
#include <QString>

#include <chrono>
#include <memory>

class CancelFlag;

// A failed exchange with a dictionary server. The message says what happened and names the
// server as host:port, in words a user can act on.
class DictError : public AppException {
public:
    enum class Kind {
        NoServer,       // the connection was refused, or the host is unknown
        NoDatabase,     // 550: the server does not have the database
        Unavailable,    // 420, 421: the server is busy or shutting down
        Refused,        // another error status (access denied, syntax error...)
        Malformed,      // not a status line, an unexpected status, a line too long
        TooLarge,       // more than the answer bound
        Closed,         // closed or reset before the answer was complete
        TimedOut,       // connect, a silence, or the whole exchange
        RequestTooLong, // the command would not fit in a protocol line: nothing was sent
        Cancelled,
        Other
    };

    DictError(const QString& message, Kind kind, const QString& where)
        : AppException(message), m_kind(kind), m_where(where) {}
    Kind kind() const { return m_kind; }
    const QString& where() const { return m_where; }

private:
    Kind m_kind;
    QString m_where;
};

// One definition of a DEFINE answer (status 151 and its text).
struct DictDefinition {
    QString word;        // the headword as the server names it
    QString database;    // its database's name, "fd-eng-ara"
    QString description; // the database's description
    QString text;        // the text's lines, dot-stuffing undone, joined by "\n"
    bool operator==(const DictDefinition&) const = default;
};

// One headword of a MATCH answer.
struct DictMatch {
    QString database;
    QString word;
    bool operator==(const DictMatch&) const = default;
};

// One database of a SHOW DB answer.
struct DictDatabase {
    QString name;        // "fd-eng-ara"
    QString description; // "English-Arabic FreeDict Dictionary ver. 0.6.3"
    bool operator==(const DictDatabase&) const = default;
};

struct DictLimits {
    std::chrono::milliseconds connect{30000};   // name resolution and connect together
    std::chrono::milliseconds silence{60000};   // no byte moving while a read or write waits
    std::chrono::milliseconds exchange{300000}; // from Connect to the end of the last answer
    qint64 maxAnswerBytes = qint64(4) << 20;    // all bytes the server sends in one exchange
};

// A client of the dictionary protocol (RFC 2229) over one connection: Connect, then any number of
// Define, Match and Databases, then Quit. Commands go out together, in one write, when an answer
// is awaited: Connect's CLIENT goes with the first command, and the greeting and its answer are
// read ahead of that command's answer (a failed greeting fails that command). It runs on the
// calling thread; a CancelFlag given to Connect stops it from another thread. Every failure
// throws DictError and leaves the connection closed.
//
// A line may hold MaxLineBytes counting its CR LF. The protocol's limit is 1024, but dictd
// passes a database's lines on unwrapped and older databases hold longer ones; six times the
// limit still bounds what one line may hold in memory.
class DictClient {
public:
    static constexpr qsizetype MaxLineBytes = 6144;
    static constexpr qsizetype MaxCommandBytes = 1024; // counting the CR LF
    static constexpr char ClientName[] = "Zarnovel";
    static constexpr int DefaultPort = 2628;

    DictClient(const QString& host, int port, const DictLimits& limits = DictLimits());
    ~DictClient();
    DictClient(const DictClient&) = delete;
    DictClient& operator=(const DictClient&) = delete;

    void Connect(CancelFlag* cancel = nullptr);
    // The definitions of the word in the database ("*": in every one); none for 552.
    QList<DictDefinition> Define(const QString& database, const QString& word);
    // The headwords that the strategy ("." for the server's default) finds; none for 552.
    QList<DictMatch> Match(const QString& database, const QString& strategy, const QString& word);
    // The databases the server offers (SHOW DB); none for 554.
    QList<DictDatabase> Databases();
    // Says goodbye and closes; never fails, since the answers are already in.
    void Quit();

    // The text of the server's greeting after its status code, once a command has been answered.
    QString Greeting() const;

    // "host:port", for messages.
    QString Destination() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
