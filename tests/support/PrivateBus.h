#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A session bus of the test's own: a dbus-daemon whose configuration starts only the services
// given (D-Bus service files), so that nothing of the real desktop answers on it. Services it
// starts inherit the test's environment as it is when the bus starts. It ends with the object,
// and with the test program when that aborts.
class PrivateBus {
public:
    explicit PrivateBus(const QStringList& serviceFiles = {});
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when the bus runs; otherwise why it does not.
    const QString& startError() const { return m_error; }
    const QString& address() const { return m_address; }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QString m_error;
};
