#pragma once

#include <QString>

#include <stdexcept>

// An error meant for the user: its message is shown as it stands in the application's
// error box (see Application::notify).
class AppException : public std::runtime_error {
public:
    explicit AppException(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};
