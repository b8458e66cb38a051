/*
 * Builds the overlay in a fixed order: the process's own mount namespace, private propagation, a
 * tmpfs, one whiteout per file, then the overlay mount itself. A step that fails returns its text
 * at once and does not undo the steps before it.
 */
#include "support/HiddenLibrary.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {
// Reads errno, so call it straight after the system call that failed.
QString SystemError(const QString& what) {
    return QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(std::strerror(errno)));
}
} // namespace

QString HideLibraryInPrivateMounts(const QString& folder, const QString& soname) {
    // The trailing * takes in versioned names: libfoo.so also finds libfoo.so.1 and libfoo.so.1.2.
    const QStringList files = QDir(folder).entryList({soname + QLatin1Char('*')}, QDir::Files | QDir::System);
    if (files.isEmpty())
        return QStringLiteral("no %1 in %2").arg(soname, folder);
    if (::unshare(CLONE_NEWNS) != 0)
        return SystemError(QStringLiteral("unshare(CLONE_NEWNS)"));
    // A new namespace copies the mounts with their propagation; while they stay shared, the mounts
    // below would reach the machine's own namespace too.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return SystemError(QStringLiteral("mount --make-rprivate /"));
    // The layers live on a tmpfs of the namespace's own, over /mnt, so that nothing is left
    // behind on the machine's disk: it goes with the namespace.
    const QByteArray root = "/mnt";
    if (::mount("zn-hidden", root.constData(), "tmpfs", 0, "size=1m") != 0)
        return SystemError(QStringLiteral("mount tmpfs"));
    // overlayfs needs the upper and work folders on one filesystem, hence both on this tmpfs.
    const QByteArray upper = root + "/upper";
    const QByteArray work = root + "/work";
    if (::mkdir(upper.constData(), 0755) != 0 || ::mkdir(work.constData(), 0755) != 0)
        return SystemError(QStringLiteral("mkdir"));
    for (const QString& file : files) {
        const QByteArray whiteout = upper + '/' + QFile::encodeName(file);
        // A character device numbered 0/0 is overlayfs's mark for a deleted file.
        if (::mknod(whiteout.constData(), S_IFCHR | 0000, makedev(0, 0)) != 0)
            return SystemError(QStringLiteral("mknod whiteout"));
    }
    // This path is both the layer below and the mount point, so the overlay covers the very folder
    // it reads from.
    const QByteArray lower = QFile::encodeName(QDir(folder).canonicalPath());
    const QByteArray options = "lowerdir=" + lower + ",upperdir=" + upper + ",workdir=" + work;
    if (::mount("zn-hidden", lower.constData(), "overlay", 0, options.constData()) != 0)
        return SystemError(QStringLiteral("mount overlay over ") + folder);
    return {};
}
