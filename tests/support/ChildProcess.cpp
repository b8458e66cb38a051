/*
 * Forks a child to run an action under a file size limit and carries its lines back through a
 * pipe, serialised with QDataStream. The parent drains the pipe, reaps the child, and decodes the
 * bytes only after an exit with status 0. Failures come back as ordinary report lines, so callers
 * need no second error path.
 */
#include "support/ChildProcess.h"

#include <QDataStream>
#include <QIODevice>

#include <cerrno>
#include <exception>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QStringList Report(const std::function<QStringList()>& action) {
    try {
        return action();
    } catch (const std::exception& error) {
        return {QStringLiteral("<child threw: %1>").arg(QString::fromUtf8(error.what()))};
    }
}

// Any failed write ends the child with status 2, which the parent turns into its "ended without a
// report" line.
[[noreturn]] void ReportAndExit(int channel, const QStringList& report) {
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << report;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(channel, bytes.constData() + done, size_t(bytes.size() - done));
        if (written <= 0)
            ::_exit(2);
        done += written;
    }
    ::_exit(0); // no exit handlers: the parent's test objects are not the child's to tear down
}

QByteArray ReadAll(int channel) {
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(channel, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return bytes;
        bytes.append(buffer, got);
    }
}

} // namespace

QStringList RunUnderFileSizeLimit(qint64 limitBytes, const std::function<QStringList()>& action) {
    int channel[2];
    if (::pipe(channel) != 0)
        return {QStringLiteral("<child not started: no pipe>")};
    const pid_t child = ::fork();
    if (child < 0)
        return {QStringLiteral("<child not started: no fork>")};
    if (child == 0) {
        ::close(channel[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // Only the soft limit changes; a value above the hard limit makes setrlimit fail and is
        // reported.
        limit.rlim_cur = rlim_t(limitBytes);
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ReportAndExit(channel[1], {QStringLiteral("<child could not limit the file size>")});
        ReportAndExit(channel[1], Report(action));
    }
    ::close(channel[1]);
    // Reading comes before waitpid: a report larger than the pipe's buffer would block the child's
    // write while the parent waited for its exit.
    const QByteArray bytes = ReadAll(channel[0]);
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The line shows the raw wait status, so on Linux an exit with 2 reads as 512.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {QStringLiteral("<child ended without a report, status %1>").arg(status)};
    QStringList report;
    QDataStream stream(bytes);
    stream >> report;
    return report;
}
