/*
 * Runs dictd on a local port for as long as the object lives. The constructor finds the program,
 * writes a configuration into the temporary folder, then tries up to three times to start the
 * server. A step that fails leaves its reason in m_error and nothing is thrown, so callers must
 * look at startError() before they use url().
 */
#include "support/Dictd.h"

#include <QFile>
#include <QStandardPaths>

#include <unistd.h>

namespace {

// The trailing slash matters, as file bases are appended directly.
const QString DatabaseFolder = QStringLiteral("/usr/share/dictd/");
constexpr char Packages[] =
    "dictd, dict-freedict-eng-ara and dict-freedict-ara-eng (scripts/deps.sh installs them)";
} // namespace

QList<Dictd::Database> Dictd::FreeDict() {
    return {{QStringLiteral("fd-eng-ara"), QStringLiteral("freedict-eng-ara")},
            {QStringLiteral("fd-ara-eng"), QStringLiteral("freedict-ara-eng")}};
}

Dictd::Dictd(const QList<Database>& databases) {
    // The folders are named because /usr/sbin is often not in an ordinary user's PATH.
    const QString program =
        QStandardPaths::findExecutable(QStringLiteral("dictd"), {"/usr/sbin", "/usr/bin"});
    if (program.isEmpty()) {
        m_error = QStringLiteral("dictd is not installed: install %1").arg(QLatin1String(Packages));
        return;
    }
    // The configuration does not contain the port, so one copy serves each attempt.
    if (!writeConfig(databases))
        return;
    // The free port may be taken between the probe and dictd's bind: then try another.
    for (int attempt = 0; attempt < 3; ++attempt)
        if (start(program))
            return;
}

QString Dictd::url() const {
    return QStringLiteral("dict://127.0.0.1:%1").arg(port());
}

bool Dictd::writeConfig(const QList<Database>& databases) {
    QString text = QStringLiteral("access { allow 127.0.0.1 }\n");
    for (const Database& database : databases) {
        const QString base = DatabaseFolder + database.fileBase;
        if (!QFile::exists(base + QStringLiteral(".index"))) {
            m_error = QStringLiteral("%1.index is missing: install %2").arg(base, QLatin1String(Packages));
            return false;
        }
        // For example: database fd-eng-ara { data "/usr/share/dictd/freedict-eng-ara.dict.dz"
        // index "/usr/share/dictd/freedict-eng-ara.index" }.
        text += QStringLiteral("database %1 { data \"%2.dict.dz\" index \"%2.index\" }\n")
                    .arg(database.name, base);
    }
    // dictd reads its configuration again once it runs as another user.
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                            QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                            QFile::ExeOther);
    // Closed, and so flushed, when this method returns, which is before start() lets dictd read
    // it.
    QFile config(m_dir.filePath(QStringLiteral("dictd.conf")));
    if (!config.open(QIODevice::WriteOnly) || config.write(text.toUtf8()) < 0) {
        m_error = QStringLiteral("cannot write %1").arg(config.fileName());
        return false;
    }
    return true;
}

bool Dictd::start(const QString& program) {
    // Ends what an earlier attempt left running, since each attempt uses the same pid file and
    // log.
    m_program.stop();
    const QStringList dictdArguments{
        QStringLiteral("--config"),    m_dir.filePath(QStringLiteral("dictd.conf")),
        QStringLiteral("--port"),      QString::number(m_program.borrowPort()),
        QStringLiteral("--listen-to"), QStringLiteral("127.0.0.1"),
        QStringLiteral("--debug"),     QStringLiteral("nodetach"),
        QStringLiteral("--locale"),    QStringLiteral("C.UTF-8"),
        QStringLiteral("--pid-file"),  m_dir.filePath(QStringLiteral("dictd.pid"))};
    // Into a file, not a pipe: nobody reads a pipe while a test or benchmark runs, and dictd,
    // which logs each command, would stop once the pipe is full.
    const QString log = m_dir.filePath(QStringLiteral("dictd.log"));
    // As root, setpriv changes the user first and then sets the signal for the parent's death,
    // because the kernel clears that setting when the user changes. The "--" keeps dictd's options
    // from being read as setpriv's.
    const bool started =
        geteuid() == 0
            ? m_program.start(QStringLiteral("setpriv"),
                              QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                          QStringLiteral("--clear-groups"),
                                          QStringLiteral("--pdeathsig=TERM"), QStringLiteral("--"), program} +
                                  dictdArguments,
                              m_error, log)
            : m_program.start(program, dictdArguments, m_error, log);
    if (!started)
        return false;
    if (m_program.waitUntilListening(100)) {
        // An earlier attempt may have left its message, and an empty one is what tells callers
        // that the server listens.
        m_error.clear();
        return true;
    }
    m_error = QStringLiteral("dictd does not listen: ") + m_program.output();
    return false;
}
