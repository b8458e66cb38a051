#pragma once

#include <QDBusConnection>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QThread>

#include <memory>

class PortalStandInObject;

// A stand-in for the desktop's org.freedesktop.portal.Desktop with its GlobalShortcuts
// interface, on a bus the test owns (see PrivateBus): it answers CreateSession and
// BindShortcuts through Request objects as the portal does, records what it was asked, and
// sends Activated and ShortcutsChanged when the test says. It answers from a thread of its own,
// so that a client that waits for an answer gets one.
class PortalStandIn {
public:
    enum class Answer {
        Confirm,   // every shortcut bound, its trigger as the client preferred it
        Decline,   // the user closed the desktop's dialog: response 1
        OnlyFirst, // the user set the first shortcut only
        Late,      // as Confirm, but it says it is there only after LateMs, as a portal started slowly
        Silent,    // it owns the name and never answers anything
    };
    struct Shortcut {
        QString id;
        QString description;
        QString preferredTrigger;
    };

    static constexpr int LateMs = 1500;

    PortalStandIn(const QString& busAddress, Answer answer);
    ~PortalStandIn();

    // Empty when the name is ours on the bus; otherwise why not.
    const QString& startError() const { return m_error; }

    QList<Shortcut> bound() const;
    QStringList sessions() const;
    QStringList closedSessions() const;

    void SendActivated(const QString& session, const QString& id);
    void SendChanged(const QString& session, const QList<QPair<QString, QString>>& triggers);

private:
    friend class PortalStandInObject;

    QDBusConnection m_bus;
    QString m_connectionName;
    QThread m_thread;
    std::unique_ptr<PortalStandInObject> m_object;
    Answer m_answer;
    QString m_error;
    mutable QMutex m_mutex;
    QList<Shortcut> m_bound;
    QStringList m_sessions;
    QStringList m_closed;
};
