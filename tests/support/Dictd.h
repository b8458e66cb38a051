#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A real dictd on 127.0.0.1 serving databases installed under /usr/share/dictd, for the tests of
// the dictionary client. It runs while the object lives, in the foreground as a child of the
// test, and ends with the test program even when that aborts. Started as root it runs as
// nobody, since dictd would otherwise drop to its own user, which cannot read the test's files
// and would lose the signal that ends it with the test.
class Dictd {
public:
    struct Database {
        QString name;     // as clients ask for it: "fd-eng-ara"
        QString fileBase; // its .index and .dict.dz under /usr/share/dictd: "freedict-eng-ara"
    };
    // The two FreeDict databases between English and Arabic, named as Debian's dictd names them.
    static QList<Database> FreeDict();

    explicit Dictd(const QList<Database>& databases = FreeDict());
    ~Dictd();
    Dictd(const Dictd&) = delete;
    Dictd& operator=(const Dictd&) = delete;

    // Empty when the server listens; otherwise why it does not (dictd or a database missing...).
    const QString& startError() const { return m_error; }
    quint16 port() const { return m_port; }
    QString url() const; // dict://127.0.0.1:port

private:
    bool writeConfig(const QList<Database>& databases);
    bool start(const QString& program);
    bool waitUntilListening();
    QString logPath() const;
    void stop();

    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};
