#include "desktop/Autostart.h"
#include "support/ChildProcess.h"
#include "support/TestFiles.h"
#include "support/UserFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A file replaced in one step is a new file.
ino_t Inode(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

} // namespace

// The XDG autostart entry: written whole or not at all, removed when the option goes off, and
// with an Exec line that the desktop's own validator takes, whatever the program's path holds.
class TestAutostart : public QObject {
    Q_OBJECT

private slots:
    void init() { QFile::remove(Autostart::EntryPath()); }

    void entryIsInTheUsersAutostartFolder() {
        QCOMPARE(Autostart::EntryPath(),
                 QDir::homePath() + QStringLiteral("/.config/autostart/"
                                                   "example.zarnovel.Zarnovel.desktop"));
    }

    void execLineQuotesThePath_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QByteArray>("exec");
        QTest::newRow("plain") << "/usr/bin/zarnovel" << QByteArray("Exec=/usr/bin/zarnovel --tray");
        QTest::newRow("a blank") << "/opt/my apps/zarnovel"
                                 << QByteArray("Exec=\"/opt/my apps/zarnovel\" --tray");
        QTest::newRow("quote, dollar, backslash")
            << "/opt/a\"b$c\\d/zarnovel"
            << QByteArray("Exec=\"/opt/a\\\\\"b\\\\$c\\\\\\\\d/zarnovel\" --tray");
        QTest::newRow("a percent sign")
            << "/opt/100%/zarnovel" << QByteArray("Exec=/opt/100%%/zarnovel --tray");
    }
    // desktop-file-validate, as the desktop reads the entry, finds nothing wrong.
    void execLineQuotesThePath() {
        QFETCH(QString, program);
        QFETCH(QByteArray, exec);
        const QByteArray entry = Autostart::Entry(program);
        QVERIFY2(entry.split('\n').contains(exec), entry.constData());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("example.zarnovel.Zarnovel.desktop"));
        QVERIFY(WriteFile(path, entry));
        QProcess validate;
        validate.setProcessChannelMode(QProcess::MergedChannels);
        validate.start(QStringLiteral("desktop-file-validate"), {path});
        QVERIFY(validate.waitForFinished(10000));
        const QByteArray said = validate.readAll();
        QVERIFY2(validate.exitCode() == 0 && !said.contains("error"), said.constData());
    }

    // On writes it once; on again with the same program writes nothing; off removes it.
    void turnsOnAndOff() {
        QCOMPARE(Autostart::Apply(true, QStringLiteral("/usr/bin/zarnovel")), std::nullopt);
        QVERIFY(Autostart::IsOn());
        QCOMPARE(Contents(Autostart::EntryPath()), Autostart::Entry(QStringLiteral("/usr/bin/zarnovel")));
        const ino_t written = Inode(Autostart::EntryPath());
        QCOMPARE(Autostart::Apply(true, QStringLiteral("/usr/bin/zarnovel")), std::nullopt);
        QCOMPARE(Inode(Autostart::EntryPath()), written);
        QCOMPARE(Autostart::Apply(false, QStringLiteral("/usr/bin/zarnovel")), std::nullopt);
        QVERIFY(!QFileInfo::exists(Autostart::EntryPath()));
        QCOMPARE(Autostart::Apply(false, QStringLiteral("/usr/bin/zarnovel")), std::nullopt);
    }

    // A write that the disk stops part-way leaves the entry that was there, whole, and says why.
    void writeCutShortKeepsTheEntryBefore() {
        QCOMPARE(Autostart::Apply(true, QStringLiteral("/usr/bin/zarnovel")), std::nullopt);
        const QByteArray before = Contents(Autostart::EntryPath());
        const QString longer = QStringLiteral("/opt/") + QString(300, u'z') + QStringLiteral("/zarnovel");
        const QStringList outcome = RunUnderFileSizeLimit(before.size() + 20, [&longer] {
            const std::optional<QString> cause = Autostart::Apply(true, longer);
            return QStringList{cause.value_or(QStringLiteral("written"))};
        });
        QCOMPARE(outcome.size(), 1);
        QVERIFY2(outcome.first() != QLatin1String("written") && !outcome.first().isEmpty(),
                 qPrintable(outcome.first()));
        QCOMPARE(Contents(Autostart::EntryPath()), before);
        QCOMPARE(QDir(QFileInfo(Autostart::EntryPath()).path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("example.zarnovel.Zarnovel.desktop")});
    }

    // A file where the folder should be: the cause comes back, nothing is written.
    void folderThatCannotBeMade() {
        const QString folder = QFileInfo(Autostart::EntryPath()).path();
        QDir(folder).removeRecursively();
        QVERIFY(WriteFile(folder, "not a folder"));
        const std::optional<QString> cause = Autostart::Apply(true, QStringLiteral("/usr/bin/zarnovel"));
        QVERIFY(cause && !cause->isEmpty());
        QVERIFY(!Autostart::IsOn());
        QVERIFY(QFile::remove(folder));
    }
};

int main(int argc, char** argv) {
    UserFolders folders;
    QCoreApplication app(argc, argv);
    TestAutostart test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_autostart.moc"
