#include "speech/espeak/WaveFile.h"

#include <QSaveFile>
#include <QtEndian>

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
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    QByteArray data(qsizetype(samples.size()) * 2, Qt::Uninitialized);
    for (size_t i = 0; i < samples.size(); ++i)
        qToLittleEndian(quint16(samples[i]), data.data() + i * 2);
    const QByteArray header = Header(quint32(data.size()), sampleRate);
    if (file.write(header) != header.size() || file.write(data) != data.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    return {};
}
