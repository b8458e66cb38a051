#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A real PulseAudio server of the test's own, playing into a null sink, on a Unix socket in a
// temporary folder: this process's sound output (PULSE_SERVER) goes there while the object lives.
// It ends with the object and with the test program even when that aborts.
class SoundServer {
public:
    SoundServer();
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // Empty when the server answers; otherwise why it does not.
    const QString& startError() const { return m_error; }

    // Points this process at a socket where no server listens: the desktop without a sound server.
    static void UseNoServer(const QTemporaryDir& dir);

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_error;
    QByteArray m_previous;
};
