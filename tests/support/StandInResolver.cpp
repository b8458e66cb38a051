/*
 * Serves DNS over UDP from a thread of its own and can redirect this program's name lookups to a
 * chosen server. run() counts each query and answers it only while m_answering is set; a pipe
 * wakes it for the end. The redirection is separate: it makes a mount namespace, writes a
 * resolv.conf and binds it over the system's one, in that order. Both parts report failures as
 * text, empty meaning success.
 */
#include "support/StandInResolver.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryFile>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Reads errno, so it must be called right after the call that failed.
QString systemError(const char* what) {
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

constexpr quint16 TypeA = 1;

// The answer to a query: its header and question, and for an A question 127.0.0.1.
QByteArray answer(const QByteArray& query) {
    constexpr int Header = 12;
    // Walks the labels of the name, each a length byte and its characters. For "a.bc" end goes 12,
    // 14, 17, where the zero byte stands, and the next step makes it 22, the end of the question.
    qsizetype end = Header;
    while (end < query.size() && query[end] != 0)
        end += 1 + uchar(query[end]);
    end += 1 + 4; // the root label, type and class
    // A query cut short gets an empty result, for which run() sends nothing.
    if (end > query.size())
        return {};
    const quint16 type = quint16(uchar(query[end - 4]) << 8 | uchar(query[end - 3]));
    // The copy keeps the query's ID, by which the client matches the reply. Records after the
    // question are cut off, so their counts are zeroed below.
    QByteArray reply = query.left(end);
    reply[2] = char(0x81); // a response, recursion desired
    reply[3] = char(0x80); // recursion available, no error
    reply[4] = 0;          // one question
    reply[5] = 1;
    reply[6] = 0;
    reply[7] = type == TypeA ? 1 : 0;
    std::memset(reply.data() + 8, 0, 4);
    // The length is given because the literal holds zero bytes, at which a conversion without it
    // would stop.
    if (type == TypeA)
        reply += QByteArray("\xc0\x0c\x00\x01\x00\x01\x00\x00\x00\x3c\x00\x04\x7f\x00\x00\x01", 16);
    return reply;
}

} // namespace

StandInResolver::StandInResolver() {
    m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0 || ::pipe2(m_wake, O_CLOEXEC) != 0) {
        m_error = systemError("socket");
        return;
    }
    // An address of loopback's own for this process, so that no other name server is in the way.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(53);
    const unsigned pid = unsigned(::getpid());
    // The last two bytes come from the process ID and stay within 1 to 250: process 1234 gets
    // 127.53.235.5.
    address.sin_addr.s_addr = htonl(0x7f350000u | ((pid % 250u + 1u) << 8) | (pid / 250u % 250u + 1u));
    if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        m_error = systemError("bind to port 53");
        return;
    }
    char text[INET_ADDRSTRLEN];
    m_address = QString::fromLatin1(::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text));
    // Started last, when socket, pipe and address are ready; the thread is therefore joinable only
    // after a full start.
    m_thread = std::thread([this] { run(); });
}

StandInResolver::~StandInResolver() {
    if (m_thread.joinable()) {
        const char stop = 0;
        (void)!::write(m_wake[1], &stop, 1);
        // Joined before the descriptors are closed, as run() still polls them until then.
        m_thread.join();
    }
    for (int fd : {m_socket, m_wake[0], m_wake[1]})
        if (fd >= 0)
            ::close(fd);
}

void StandInResolver::run() {
    for (;;) {
        pollfd fds[2] = {{m_socket, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        // After an interrupted poll both revents are still 0, so the loop simply starts again.
        if (::poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
        // Looked at before the socket, so that waiting queries cannot delay the end.
        if (fds[1].revents)
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        char buffer[512];
        sockaddr_storage from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n =
            ::recvfrom(m_socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n <= 0)
            continue;
        // Counts unanswered queries too, so a test can see that the program asked while the server
        // was silent.
        ++m_queries;
        if (!m_answering)
            continue;
        const QByteArray reply = answer(QByteArray(buffer, n));
        if (!reply.isEmpty())
            ::sendto(m_socket, reply.constData(), size_t(reply.size()), 0, reinterpret_cast<sockaddr*>(&from),
                     fromLength);
    }
}

QString StandInResolver::UseInPrivateMounts(int timeoutSeconds, int attempts) const {
    if (!m_error.isEmpty())
        return m_error;
    return UseNameServerInPrivateMounts(m_address, timeoutSeconds, attempts);
}

QString StandInResolver::UseNameServerInPrivateMounts(const QString& address, int timeoutSeconds,
                                                      int attempts) {
    // Needs the privilege to administer the system. It moves only the calling thread; threads it
    // starts later inherit the namespace.
    if (::unshare(CLONE_NEWNS) != 0)
        return systemError("unshare(CLONE_NEWNS)");
    // The new namespace can still pass mounts on to the old one. This stops that, and so must come
    // before the bind below.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return systemError("mount --make-rprivate /");
    QTemporaryFile file;
    file.setAutoRemove(false);
    if (!file.open())
        return QStringLiteral("cannot write a resolv.conf: %1").arg(file.errorString());
    file.write(QStringLiteral("nameserver %1\noptions timeout:%2 attempts:%3\n")
                   .arg(address)
                   .arg(timeoutSeconds)
                   .arg(attempts)
                   .toLatin1());
    file.close();
    const QByteArray path = QFile::encodeName(file.fileName());
    if (::mount(path.constData(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0)
        return systemError("mount --bind over /etc/resolv.conf");
    // The mount holds the file; the name goes now.
    ::unlink(path.constData());
    return {};
}
