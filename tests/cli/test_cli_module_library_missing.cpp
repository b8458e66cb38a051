#include "support/HiddenLibrary.h"
#include "support/TestFiles.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// A machine without libsodium, as after `apt-get remove libsodium23`: the command line's module
// cannot be loaded, --translate names the library and its package, --version still works. A
// program of its own, as the library stays hidden for the rest of its run.
class TestCliModuleLibraryMissing : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QProcess* Run(const QStringList& arguments) {
        auto* process = new QProcess(this);
        process->start(m_dir.filePath(QStringLiteral("zarnovel")), arguments);
        process->closeWriteChannel();
        process->waitForFinished(10000);
        return process;
    }

private slots:
    void initTestCase() {
        QVERIFY(CopyPrograms(QStringLiteral(ZN_PROGRAM), m_dir.path(), {"zarnovel", "zarnovel-cli"}));
        const QString libraries = QStringLiteral("/usr/lib/x86_64-linux-gnu");
        const QString hidden = HideLibraryInPrivateMounts(libraries, QStringLiteral("libsodium.so.23"));
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden));
        QVERIFY(!QFile::exists(libraries + "/libsodium.so.23"));
    }

    void translationNamesThePackage_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("part");
        QTest::newRow("--translate") << QStringList{"-t", "hi"} << "the translation";
        QTest::newRow("--define") << QStringList{"--define", "house"} << "the dictionary lookup";
    }
    void translationNamesThePackage() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, part);
        QProcess* process = Run(arguments);
        QCOMPARE(process->exitCode(), 127);
        QCOMPARE(process->readAllStandardOutput(), QByteArray());
        QCOMPARE(QString::fromUtf8(process->readAllStandardError()),
                 "zarnovel: " + part +
                     " cannot start: libsodium.so.23 is missing (Debian package libsodium23).\n");
    }

    void versionStillWorks() {
        QProcess* process = Run({QStringLiteral("--version")});
        QCOMPARE(process->exitCode(), 0);
        QCOMPARE(process->readAllStandardOutput(), QByteArray("zarnovel 2.3.0\n"));
    }
};

QTEST_GUILESS_MAIN(TestCliModuleLibraryMissing)
#include "test_cli_module_library_missing.moc"
