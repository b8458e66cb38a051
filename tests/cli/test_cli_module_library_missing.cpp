#include "support/HiddenLibrary.h"
#include "support/TestFiles.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// A machine without Qt Network, as after `apt-get remove libqt6network6`: the command line's
// module cannot be loaded, --translate names the library and its package, --version still
// works. A program of its own, as the library stays hidden for the rest of its run.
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
        const QString hidden = HideLibraryInPrivateMounts(libraries, QStringLiteral("libQt6Network.so.6"));
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden));
        QVERIFY(!QFile::exists(libraries + "/libQt6Network.so.6"));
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
                     " cannot start: libQt6Network.so.6 is missing (Debian package libqt6network6).\n");
    }

    void versionStillWorks() {
        QProcess* process = Run({QStringLiteral("--version")});
        QCOMPARE(process->exitCode(), 0);
        QCOMPARE(process->readAllStandardOutput(), QByteArray("zarnovel 2.3.0\n"));
    }
};

QTEST_GUILESS_MAIN(TestCliModuleLibraryMissing)
#include "test_cli_module_library_missing.moc"
