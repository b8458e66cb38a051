#include "core/FileWriting.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Plain descriptors, not QFile: a buffered file reports a short write late or not at all, and
// its buffer would be written before anything that follows.

namespace {

QString SystemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Explicit offsets leave the descriptor's own position out of play, so SetContents can run twice
// on one descriptor and start at byte 0 each time.
QString WriteAt(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::pwrite(fd, bytes.constData() + done, size_t(bytes.size() - done), done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return SystemError(errno);
        // Without this, a write that makes no progress would repeat forever.
        if (written == 0)
            return SystemError(EIO);
        done += written;
    }
    return {};
}

// The file behind `fd` holds exactly `bytes`, on the disk.
QString SetContents(int fd, const QByteArray& bytes) {
    if (QString reason = WriteAt(fd, bytes); !reason.isEmpty())
        return reason;
    // Cuts off what a longer old file had beyond the new end: with 60 bytes written over 100,
    // bytes 60 to 99 go. The sync makes delayed write errors appear here.
    if (::ftruncate(fd, off_t(bytes.size())) != 0 || ::fsync(fd) != 0)
        return SystemError(errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return SystemError(errno);
    if (info.st_size != off_t(bytes.size()))
        return QStringLiteral("the file has %1 bytes instead of %2").arg(info.st_size).arg(bytes.size());
    return {};
}

bool ReadsBack(int fd, const QByteArray& bytes) {
    // One byte more than expected, so that a file that is too long fails the comparison of sizes.
    QByteArray found(bytes.size() + 1, '\0');
    qsizetype done = 0;
    while (done < found.size()) {
        const ssize_t read = ::pread(fd, found.data() + done, size_t(found.size() - done), done);
        if (read < 0 && errno == EINTR)
            continue;
        if (read <= 0)
            break;
        done += read;
    }
    return done == bytes.size() && found.left(done) == bytes;
}

// A new file beside `target`, made with `mode` (the process's umask applies).
int CreateBeside(const QByteArray& target, QByteArray& name, mode_t mode) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = target + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Fills a new file beside `target` and renames it over `target`; `permissions` sets the new
// file's mode, or nothing to keep the existing file's.
QString WriteBeside(const QByteArray& target, const QByteArray& bytes, mode_t created,
                    std::optional<mode_t> permissions) {
    QByteArray temporary;
    const int fd = CreateBeside(target, temporary, created);
    if (fd < 0)
        return SystemError(errno);
    QString reason;
    struct stat existing {};
    if (!permissions && ::stat(target.constData(), &existing) == 0)
        permissions = existing.st_mode & 07777;
    if (permissions && ::fchmod(fd, *permissions) != 0)
        reason = SystemError(errno);
    if (reason.isEmpty())
        reason = SetContents(fd, bytes);
    if (::close(fd) != 0 && reason.isEmpty())
        reason = SystemError(errno);
    if (reason.isEmpty() && ::rename(temporary.constData(), target.constData()) != 0)
        reason = SystemError(errno);
    if (!reason.isEmpty())
        ::unlink(temporary.constData());
    return reason;
}

} // namespace

QString FileWriting::Replace(const QString& path, const QByteArray& bytes) {
    return WriteBeside(QFile::encodeName(path), bytes, 0666, std::nullopt);
}

QString FileWriting::ReplacePrivate(const QString& path, const QByteArray& bytes) {
    return WriteBeside(QFile::encodeName(path), bytes, 0600, 0600);
}

QString FileWriting::RewriteInPlace(const QString& path, const QByteArray& before, const QByteArray& after) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return SystemError(errno);
    QString reason = SetContents(fd, after);
    if (!reason.isEmpty()) {
        const QString restore = SetContents(fd, before);
        // The read-back runs only when the restoring itself reported no error, which is why an
        // empty `restore` here means changed bytes.
        if (!restore.isEmpty() || !ReadsBack(fd, before))
            reason +=
                QStringLiteral("; the old contents could not be put back (%1), so the file may be damaged")
                    .arg(restore.isEmpty() ? QStringLiteral("they read back changed") : restore);
    }
    if (::close(fd) != 0 && reason.isEmpty())
        reason = SystemError(errno);
    return reason;
}

QString FileWriting::MakeFolder(const QString& folder) {
    std::error_code error;
    // Folders that already exist are no error, and with the error_code a failure is returned
    // rather than thrown.
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), error);
    return error ? QString::fromLocal8Bit(error.message()) : QString();
}
