#pragma once

#include <QtGlobal>

// A port on 127.0.0.1 that nothing listens on, held for the life of the object so that no other
// program can take it meanwhile: a connection to it is refused at once, as on a machine without
// the server.
class ClosedPort {
public:
    ClosedPort();
    ~ClosedPort();
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    quint16 port() const { return m_port; }

private:
    int m_socket = -1;
    quint16 m_port = 0;
};
