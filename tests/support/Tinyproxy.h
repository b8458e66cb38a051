#pragma once

#include "support/LoopbackProgram.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>

// A real tinyproxy on loopback that asks for Basic authentication, for the tests of the proxy
// path. It runs while the object lives and ends with the test program even when that aborts.
// tinyproxy answers wrong credentials with "HTTP/1.0 401 Unauthorized" and missing ones with
// "HTTP/1.0 407 Proxy Authentication Required", and a tunnel to a port it does not allow with
// "HTTP/1.1 403 Access violation".
class Tinyproxy {
public:
    // CONNECT tunnels are allowed to the given ports only.
    Tinyproxy(const QString& userName, const QString& password, const QList<quint16>& connectPorts = {});

    // Empty when the proxy listens; otherwise why it does not (tinyproxy missing, no start...).
    const QString& startError() const { return m_error; }
    quint16 port() const { return m_program.port(); }

private:
    QTemporaryDir m_dir;
    LoopbackProgram m_program;
    QString m_error;
};
