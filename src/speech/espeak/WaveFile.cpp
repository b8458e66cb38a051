#include "speech/espeak/WaveFile.h"

#include <QSaveFile>
#include <QtEndian>

#include <cerrno>
#include <cstring>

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

QString WriteWaveFile(const QString& fileName, const std::vector<short>& samples, int sampleRate) {
    QSaveFile file(fileName);
    // Unbuffered, so that a failing write tells its own cause (a full disk, a size limit).
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    QByteArray data(qsizetype(samples.size()) * 2, Qt::Uninitialized);
    for (size_t i = 0; i < samples.size(); ++i)
        qToLittleEndian(quint16(samples[i]), data.data() + i * 2);
    const QByteArray header = Header(quint32(data.size()), sampleRate);
    errno = 0;
    if (file.write(header) != header.size() || file.write(data) != data.size()) {
        // The system's own cause when Qt has none of its own to give.
        const QString error = errno ? QString::fromLocal8Bit(std::strerror(errno)) : file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}
