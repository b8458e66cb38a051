/*
 * Builds the header and the little-endian samples in memory and puts them on disk with system
 * calls. The helpers leave their reason in errno, which WriteWaveFile turns into the text it
 * returns. Once the temporary file is open, it is closed on every path, and each failure removes
 * it.
 */
#include "speech/espeak/WaveFile.h"

#include <QFile>
#include <QtEndian>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {
void Put32(QByteArray& bytes, quint32 value) {
    char little[4];
    qToLittleEndian(value, little);
    bytes.append(little, 4);
}

void Put16(QByteArray& bytes, quint16 value) {
    char little[2];
    qToLittleEndian(value, little);
    bytes.append(little, 2);
}

QByteArray Header(quint32 dataBytes, int sampleRate) {
    QByteArray header;
    header.append("RIFF", 4);
    // Counts what follows this field: 36 more header bytes and the samples. For 1000 samples that
    // is 2036, in a file of 2044 bytes.
    Put32(header, 36 + dataBytes);
    header.append("WAVEfmt ", 8);
    Put32(header, 16);
    Put16(header, 1); // PCM
    Put16(header, 1); // mono
    Put32(header, quint32(sampleRate));
    Put32(header, quint32(sampleRate) * 2);
    Put16(header, 2);
    Put16(header, 16);
    header.append("data", 4);
    Put32(header, dataBytes);
    return header;
}
} // namespace

namespace {
QString SystemError(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

bool WriteAll(int descriptor, const QByteArray& bytes) {
    qsizetype written = 0;
    while (written < bytes.size()) {
        // The system may take only part of the bytes, so the loop goes on from `written`; a call
        // interrupted by a signal is simply repeated.
        const ssize_t step = ::write(descriptor, bytes.constData() + written, size_t(bytes.size() - written));
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0)
            return false;
        written += step;
    }
    return true;
}
} // namespace

// The engine's worker is no Qt thread: the file is written with the system's calls, into a
// temporary file beside the target that is renamed over it once whole.
QString WriteWaveFile(const QString& fileName, const std::vector<short>& samples, int sampleRate) {
    QByteArray data(qsizetype(samples.size()) * 2, Qt::Uninitialized);
    for (size_t i = 0; i < samples.size(); ++i)
        qToLittleEndian(quint16(samples[i]), data.data() + i * 2);
    const QByteArray target = QFile::encodeName(fileName);
    // A name of this process's own; created new, with the user's file creation mask.
    static std::atomic<unsigned> count{0};
    // The first save of process 1234 to a.wav goes through a.wav.1234.1.tmp; the counter keeps two
    // saves in one process apart.
    const QByteArray temporary =
        target + '.' + QByteArray::number(qint64(::getpid())) + '.' + QByteArray::number(++count) + ".tmp";
    const int descriptor = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return SystemError(errno);
    const bool written =
        WriteAll(descriptor, Header(quint32(data.size()), sampleRate)) && WriteAll(descriptor, data);
    // Kept at once, because close and unlink may change errno.
    const int writeError = errno;
    // The descriptor is closed in either case; its own error counts only if the writing succeeded,
    // as otherwise the earlier one is the cause.
    if (::close(descriptor) != 0 && written) {
        const int closeError = errno;
        ::unlink(temporary.constData());
        return SystemError(closeError);
    }
    if (!written) {
        ::unlink(temporary.constData());
        return SystemError(writeError);
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        const int renameError = errno;
        ::unlink(temporary.constData());
        return SystemError(renameError);
    }
    return {};
}
