#include "dictionary/DictClient.h"

#include "core/UserText.h"

#include "dictionary/DictSyntax.h"
#include "translation/CancelFlag.h"
#include "translation/HostLookup.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

#include <cctype>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <system_error>
#include <utility>

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using boost::system::error_code;
using Kind = DictError::Kind;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

// What the client waits for, which decides how an early close reads.
enum class Stage { Connect, Greeting, Answer, Definition, Matches, Databases };

// The line is kept whole, code included: Define() reads its parameters from position 4, and error
// messages quote it.
struct Status {
    int code = 0;
    QByteArray line;
};

// Server text in a message: one line without control characters, cut short when long.
QString quoted(const QByteArray& bytes) {
    constexpr qsizetype Longest = 120;
    QString line = QString::fromUtf8(bytes);
    for (QChar& c : line)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    if (line.size() > Longest)
        line = line.left(Longest) + QStringLiteral("...");
    return QLatin1Char('"') + line + QLatin1Char('"');
}

QString duration(milliseconds limit) {
    const auto seconds = (limit.count() + 999) / 1000;
    if (seconds >= 120 && seconds % 60 == 0)
        return UserText::Get("strMinutes").arg(seconds / 60);
    return UserText::Get(seconds == 1 ? "strSecond" : "strSeconds").arg(seconds);
}

QString size(qint64 bytes) {
    return bytes >= (1 << 20) && bytes % (1 << 20) == 0 ? UserText::Get("strMiB").arg(bytes >> 20)
                                                        : UserText::Get("strBytes").arg(bytes);
}

} // namespace

// The operations run one at a time on the connection's own io_context, on the calling thread,
// so that each has its deadline and a cancel (posted from another thread) closes the socket
// between two steps.
struct DictClient::Private {
    asio::io_context io;
    std::optional<HostLookup> lookup;
    tcp::socket socket{io};
    QString host;
    int port = 0;
    DictLimits limits;
    QString where;
    CancelFlag* cancel = nullptr;
    // Set by stop() for a cancel and for a passed deadline alike, and not reset: a later await()
    // on this connection ends as cancelled.
    bool stopRequested = false;
    Clock::time_point exchangeEnd;

    // Received bytes not yet taken as lines start at `start`; `scanned` is how far the search
    // for the next line end has gone.
    QByteArray buffer;
    // Between calls, start <= scanned <= buffer.size() holds; the bytes from start to scanned
    // contain no line end.
    qsizetype start = 0;
    qsizetype scanned = 0;
    // Counts over the whole connection, greeting and status lines included; it does not start
    // again with a new request.
    qint64 received = 0;

    // Commands not yet written: they go out together, in one write, once an answer is awaited.
    QByteArray outgoing;
    // The greeting and the answer to CLIENT are still to be read, ahead of the first answer.
    bool greetingDue = false;
    QString greeting;

    template <class Start> error_code await(Start begin, milliseconds limit, bool onSocket = true);
    void stop();
    void close();
    void connect();
    void queue(const QByteArray& command);
    void flush();
    void readGreeting();
    QByteArray readLine(Stage stage);
    Status readStatus(Stage stage);
    QString readText(Stage stage);
    void receive(Stage stage);

    DictError error(const QString& message, Kind kind) const { return DictError(message, kind, where); }
    DictError failure(const error_code& ec, Stage stage, milliseconds limit) const;
    DictError connectFailure(const error_code& ec) const;
    DictError closed(Stage stage) const;
    DictError statusError(const Status& status, const QString& database) const;
};

void DictClient::Private::stop() {
    stopRequested = true;
    close();
    lookup.reset();
}

// Errors are dropped because the socket may be unconnected or closed already; a second call does
// no harm.
void DictClient::Private::close() {
    error_code ignored;
    socket.shutdown(tcp::socket::shutdown_both, ignored);
    socket.close(ignored);
}

// Runs one asynchronous operation to its end, the earlier of its deadline and the exchange's,
// or a cancel. After a deadline or a cancel the socket is closed and its aborted operation run
// out, since it refers to buffers of the caller; a resolution is abandoned, to end on its own.
template <class Start> error_code DictClient::Private::await(Start begin, milliseconds limit, bool onSocket) {
    // Shared with the handler, because a resolution that is given up may still complete after this
    // function has returned.
    auto done = std::make_shared<std::optional<error_code>>();
    // The handler ignores what follows the error code, so it fits a connect, which also passes an
    // endpoint, as well as a write, which passes a byte count.
    begin([done](const error_code& ec, auto&&...) { *done = ec; });
    const auto deadline = std::min(Clock::now() + limit, exchangeEnd);
    while (!*done && !stopRequested) {
        // An io_context that has run out of work stays stopped until it is restarted. Without
        // this, the operation just begun would get no handler run and the loop would spin until
        // the deadline.
        if (io.stopped())
            io.restart();
        // One handler is not always the end of the operation: a write may take several, and a
        // posted cancel is one too. So the loop looks at the result again, and gives up only when
        // nothing ran and the time is over.
        if (io.run_one_until(deadline) == 0 && Clock::now() >= deadline)
            break;
    }
    // A cancel wins over an operation that completed at the same moment.
    if (*done && !stopRequested)
        return **done;
    // Remembered first, since stop() sets the flag for a deadline as well and the two cases could
    // no longer be told apart.
    const bool cancelled = stopRequested;
    stop();
    while (onSocket && !*done) {
        if (io.stopped())
            io.restart();
        io.run_one();
    }
    return cancelled ? asio::error::operation_aborted : asio::error::timed_out;
}

DictError DictClient::Private::failure(const error_code& ec, Stage stage, milliseconds limit) const {
    if (ec == asio::error::operation_aborted)
        return error(UserText::Get("strDictCancelled"), Kind::Cancelled);
    if (ec == asio::error::timed_out && Clock::now() >= exchangeEnd)
        return error(UserText::Get("strDictTookLong").arg(where, duration(limits.exchange)), Kind::TimedOut);
    if (ec == asio::error::timed_out && stage == Stage::Connect)
        return error(UserText::Get("strDictNoConnection").arg(where, duration(limit)), Kind::TimedOut);
    if (ec == asio::error::timed_out)
        return error(UserText::Get("strDictNoAnswer").arg(where, duration(limit)), Kind::TimedOut);
    if (stage == Stage::Connect)
        return connectFailure(ec);
    if (ec == asio::error::eof || ec == asio::error::connection_reset || ec == asio::error::broken_pipe)
        return closed(stage);
    return error(UserText::Get("strDictExchangeFailed").arg(where, QString::fromStdString(ec.message())),
                 Kind::Other);
}

DictError DictClient::Private::connectFailure(const error_code& ec) const {
    if (ec == asio::error::connection_refused)
        return error(UserText::Get("strDictRefused").arg(where), Kind::NoServer);
    if (ec == asio::error::host_not_found || ec == asio::error::host_not_found_try_again ||
        ec == asio::error::no_data)
        return error(UserText::Get("strDictHostNotFound").arg(where), Kind::NoServer);
    return error(UserText::Get("strDictCouldNotConnect").arg(where, QString::fromStdString(ec.message())),
                 Kind::Other);
}

DictError DictClient::Private::closed(Stage stage) const {
    QString what;
    switch (stage) {
    case Stage::Greeting:
        what = UserText::Get("strDictWithoutGreeting");
        break;
    case Stage::Definition:
        what = UserText::Get("strDictInDefinition");
        break;
    case Stage::Matches:
        what = UserText::Get("strDictInMatches");
        break;
    case Stage::Databases:
        what = UserText::Get("strDictInDatabases");
        break;
    default:
        what = UserText::Get("strDictBeforeAnswering");
    }
    return error(UserText::Get("strDictClosed").arg(where, what), Kind::Closed);
}

DictError DictClient::Private::statusError(const Status& status, const QString& database) const {
    const QString line = quoted(status.line);
    if (status.code == 550)
        return error(UserText::Get("strDictNoDatabase").arg(where, database), Kind::NoDatabase);
    if (status.code == 420 || status.code == 421)
        return error(UserText::Get("strDictUnavailable").arg(where, line), Kind::Unavailable);
    if (status.code >= 530 && status.code <= 539)
        return error(UserText::Get("strDictDenied").arg(where, line), Kind::Refused);
    if (status.code >= 400)
        return error(UserText::Get("strDictRefusedRequest").arg(where, line), Kind::Refused);
    return error(UserText::Get("strDictUnexpected").arg(where, line), Kind::Malformed);
}

void DictClient::Private::connect() {
    auto endpoints = std::make_shared<HostLookup::Endpoints>();
    // One deadline for the resolution and the connect together.
    const auto connectEnd = Clock::now() + limits.connect;
    const auto left = [&] { return std::chrono::duration_cast<milliseconds>(connectEnd - Clock::now()); };
    error_code ec = await(
        [&](auto handler) {
            try {
                lookup.emplace(io, host.toStdString(), static_cast<unsigned short>(port),
                               [endpoints, handler](const error_code& e, const HostLookup::Endpoints& found) {
                                   *endpoints = found;
                                   handler(e);
                               });
            } catch (const HostLookup::Busy&) {
                throw error(UserText::Get("strDictLookUpBusy").arg(where).arg(HostLookup::MostRunning),
                            Kind::TimedOut);
            } catch (const std::system_error& failed) {
                throw error(
                    UserText::Get("strDictLookUpFailed").arg(where, QString::fromLocal8Bit(failed.what())),
                    Kind::Other);
            }
        },
        left(), false);
    lookup.reset();
    if (!ec)
        ec = await([&](auto handler) { asio::async_connect(socket, *endpoints, handler); }, left());
    if (ec)
        throw failure(ec, Stage::Connect, limits.connect);
}

void DictClient::Private::queue(const QByteArray& command) {
    const QByteArray line = command + "\r\n";
    if (line.size() > MaxCommandBytes)
        throw error(UserText::Get("strDictTooLong").arg(MaxCommandBytes), Kind::RequestTooLong);
    outgoing += line;
}

// One write for all queued commands: a command written after an answer was read waits, on many
// systems, for the server's acknowledgement of that answer, which the server delays (about
// 40 ms). A server that has closed already may refuse the bytes; what it said before it closed
// is still to be read, and the reading tells the failure.
void DictClient::Private::flush() {
    if (outgoing.isEmpty())
        return;
    const QByteArray bytes = std::exchange(outgoing, QByteArray());
    const error_code ec = await(
        [&](auto handler) {
            asio::async_write(socket, asio::buffer(bytes.constData(), bytes.size()), handler);
        },
        limits.silence);
    if (ec == asio::error::broken_pipe || ec == asio::error::connection_reset)
        return;
    if (ec)
        throw failure(ec, Stage::Answer, limits.silence);
    // A command sent after an answer puts the connection in the kernel's delayed-acknowledgement
    // mode: then the server's second write of an answer would wait for it. Acknowledge at once.
    if (received > 0) {
        error_code ignored;
        socket.set_option(asio::detail::socket_option::boolean<IPPROTO_TCP, TCP_QUICKACK>(true), ignored);
    }
}

// The greeting, then the answer to CLIENT, which went out with the first command.
void DictClient::Private::readGreeting() {
    if (!greetingDue)
        return;
    greetingDue = false;
    const Status hello = readStatus(Stage::Greeting);
    if (hello.code != 220)
        throw statusError(hello, QString());
    greeting = QString::fromUtf8(hello.line.mid(4));
    const Status answer = readStatus(Stage::Answer);
    if (answer.code != 250)
        throw statusError(answer, QString());
}

void DictClient::Private::receive(Stage stage) {
    // Taken lines are dropped once they are most of the buffer, so each byte moves at most twice.
    if (start > 65536 && start > buffer.size() / 2) {
        buffer.remove(0, start);
        scanned -= start;
        start = 0;
    }
    flush();
    constexpr qsizetype Chunk = 16384;
    const qsizetype filled = buffer.size();
    buffer.resize(filled + Chunk);
    std::size_t count = 0;
    const error_code ec = await(
        [&](auto handler) {
            socket.async_read_some(asio::buffer(buffer.data() + filled, Chunk),
                                   [&count, handler](const error_code& e, std::size_t n) {
                                       count = n;
                                       handler(e);
                                   });
        },
        limits.silence);
    buffer.resize(filled + qsizetype(count));
    received += qint64(count);
    if (received > limits.maxAnswerBytes)
        throw error(UserText::Get("strDictAnswerTooLarge").arg(where, size(limits.maxAnswerBytes)),
                    Kind::TooLarge);
    if (ec)
        throw failure(ec, stage, limits.silence);
}

// The next line without its line end (CR LF, or a lone LF), checked for its length as it
// arrives so that an endless line fails instead of filling memory.
QByteArray DictClient::Private::readLine(Stage stage) {
    const auto tooLong = [&] {
        return error(UserText::Get("strDictLineTooLong").arg(where).arg(MaxLineBytes), Kind::Malformed);
    };
    for (;;) {
        const qsizetype end = buffer.indexOf('\n', scanned);
        if (end >= 0) {
            if (end + 1 - start > MaxLineBytes)
                throw tooLong();
            QByteArray line = buffer.mid(start, end - start);
            if (line.endsWith('\r'))
                line.chop(1);
            start = scanned = end + 1;
            return line;
        }
        scanned = buffer.size();
        if (scanned - start >= MaxLineBytes)
            throw tooLong();
        receive(stage);
    }
}

Status DictClient::Private::readStatus(Stage stage) {
    QByteArray line = readLine(stage);
    const bool number = line.size() >= 3 && std::isdigit(uchar(line[0])) && std::isdigit(uchar(line[1])) &&
                        std::isdigit(uchar(line[2])) && (line.size() == 3 || line[3] == ' ');
    if (!number)
        throw error(UserText::Get("strDictNotStatus").arg(where, quoted(line)), Kind::Malformed);
    return {line.left(3).toInt(), line};
}

// A text answer: lines up to one holding a single period, with the period doubled at the start
// of a line undone.
QString DictClient::Private::readText(Stage stage) {
    QByteArray text;
    // A flag and not a test for empty text, so that an empty first line is kept: an empty line and
    // then "a" give a line break followed by "a".
    bool first = true;
    for (;;) {
        QByteArray line = readLine(stage);
        // Tested before the doubled period is undone: a received ".." becomes a text line "." and
        // does not end the answer.
        if (line == ".")
            return QString::fromUtf8(text);
        if (line.startsWith('.'))
            line.remove(0, 1);
        if (!first)
            text += '\n';
        text += line;
        first = false;
    }
}

DictClient::DictClient(const QString& host, int port, const DictLimits& limits)
    : d(std::make_unique<Private>()) {
    d->host = host;
    d->port = port;
    d->limits = limits;
    // An IPv6 address gets brackets to keep its colons apart from the port's: "::1" with port 2628
    // reads "[::1]:2628".
    d->where = host.contains(QLatin1Char(':')) ? QStringLiteral("[%1]:%2").arg(host).arg(port)
                                               : QStringLiteral("%1:%2").arg(host).arg(port);
}

DictClient::~DictClient() {
    // The cancelling thread must be done with the connection before it goes.
    if (d->cancel)
        d->cancel->ClearAction();
}

QString DictClient::Destination() const {
    return d->where;
}

void DictClient::Connect(CancelFlag* cancel) {
    d->exchangeEnd = Clock::now() + d->limits.exchange;
    d->cancel = cancel;
    if (cancel)
        cancel->SetAction([p = d.get()] { asio::post(p->io, [p] { p->stop(); }); });
    try {
        d->connect();
        d->queue(QByteArray("CLIENT ") + ClientName);
        d->greetingDue = true;
    } catch (...) {
        d->close();
        throw;
    }
}

QList<DictDefinition> DictClient::Define(const QString& database, const QString& word) {
    QList<DictDefinition> definitions;
    try {
        d->queue("DEFINE " + DictArgument(database) + ' ' + DictQuoted(word));
        d->readGreeting();
        Status status = d->readStatus(Stage::Answer);
        if (status.code == 552)
            return definitions;
        if (status.code != 150)
            throw d->statusError(status, database);
        while ((status = d->readStatus(Stage::Definition)).code == 151) {
            const QStringList parameters = DictParameters(status.line.mid(4));
            const QString text = d->readText(Stage::Definition);
            definitions.append(
                {parameters.value(0, word), parameters.value(1, database), parameters.value(2), text});
        }
        if (status.code != 250)
            throw d->statusError(status, database);
    } catch (...) {
        d->close();
        throw;
    }
    return definitions;
}

QList<DictMatch> DictClient::Match(const QString& database, const QString& strategy, const QString& word) {
    QList<DictMatch> matches;
    try {
        d->queue("MATCH " + DictArgument(database) + ' ' + DictArgument(strategy) + ' ' + DictQuoted(word));
        d->readGreeting();
        const Status status = d->readStatus(Stage::Answer);
        if (status.code == 552)
            return matches;
        if (status.code != 152)
            throw d->statusError(status, database);
        const QString text = d->readText(Stage::Matches);
        for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList parameters = DictParameters(line.toUtf8());
            if (parameters.size() >= 2)
                matches.append({parameters[0], parameters[1]});
        }
        const Status end = d->readStatus(Stage::Matches);
        if (end.code != 250)
            throw d->statusError(end, database);
    } catch (...) {
        d->close();
        throw;
    }
    return matches;
}

QList<DictDatabase> DictClient::Databases() {
    QList<DictDatabase> databases;
    try {
        d->queue("SHOW DB");
        d->readGreeting();
        const Status status = d->readStatus(Stage::Answer);
        if (status.code == 554)
            return databases;
        if (status.code != 110)
            throw d->statusError(status, QString());
        const QString text = d->readText(Stage::Databases);
        for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QStringList parameters = DictParameters(line.toUtf8());
            if (!parameters.isEmpty())
                databases.append({parameters[0], parameters.value(1)});
        }
        const Status end = d->readStatus(Stage::Databases);
        if (end.code != 250)
            throw d->statusError(end, QString());
    } catch (...) {
        d->close();
        throw;
    }
    return databases;
}

QString DictClient::Greeting() const {
    return d->greeting;
}

void DictClient::Quit() {
    // dictd answers 221 and closes; the answers are in, so the client does not wait for that.
    try {
        d->queue("QUIT");
        d->flush();
    } catch (const DictError&) {
    }
    d->close();
}
