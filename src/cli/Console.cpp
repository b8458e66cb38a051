/*
 * Encodes messages as UTF-8, writes them to a C stream and turns the result into an exit status.
 * Fail returns the status it is given, so callers can report and return in one statement. Output
 * passes through Write and goes to Fail only when standard output refuses the text.
 */
#include "cli/Console.h"

#include <QByteArray>

#include <cerrno>
#include <cstring>

bool Console::Write(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    // The stream may buffer, so fwrite alone can succeed on a full disk; the flush brings that
    // error out here.
    return std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream) ==
               std::size_t(bytes.size()) &&
           std::fflush(stream) == 0;
}

int Console::Fail(CommandLine::Status status, const QString& message) {
    Write(stderr, QStringLiteral("zarnovel: %1\n").arg(message));
    return status;
}

int Console::Output(const QString& text) {
    if (Write(stdout, text))
        return CommandLine::Translated;
    // errno is read while the arguments are built, before Fail writes to standard error and may
    // change it.
    return Fail(CommandLine::Failed, QStringLiteral("cannot write to standard output: %1.")
                                         .arg(QString::fromLocal8Bit(std::strerror(errno))));
}

void Console::TellFailure(const ModuleLoader& loader, const QString& part) {
    // Call this only after a load has failed, as Failure() is dereferenced unchecked.
    const ModuleFailure& failure = *loader.Failure();
    switch (failure.kind) {
    case ModuleFailure::NotInstalled:
        Fail(CommandLine::NotInstalled,
             QStringLiteral("%1 is not installed: %2 is missing (Debian package %3).")
                 .arg(part, loader.FileName(), failure.package));
        break;
    case ModuleFailure::LibraryMissing:
        Fail(CommandLine::NotInstalled, QStringLiteral("%1 cannot start: %2 is missing (Debian package %3).")
                                            .arg(part, failure.library, failure.package));
        break;
    case ModuleFailure::Broken:
        Fail(CommandLine::NotInstalled,
             QStringLiteral("%1 cannot start: %2 is damaged or of another version (reinstall the Debian "
                            "package %3).")
                 .arg(part, loader.FileName(), failure.package));
        break;
    }
}
