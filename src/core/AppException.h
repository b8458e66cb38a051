#pragma once

#include <QString>

#include <stdexcept>

// An error meant for the user: its message is shown as it stands in the application's
// error box (see Application::notify). The reason, when known, says why (the system's words),
// for the places that tell more than the message.
class AppException : public std::runtime_error {
public:
    explicit AppException(const QString& message, QString reason = {})
        : std::runtime_error(message.toStdString()), m_message(message), m_reason(std::move(reason)) {}
    const QString& message() const noexcept { return m_message; }
    const QString& reason() const noexcept { return m_reason; }

private:
    QString m_message;
    QString m_reason;
};
