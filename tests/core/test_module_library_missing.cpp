#include "core/ModuleLoader.h"
#include "support/HiddenLibrary.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// A module whose library is not installed: this process sees no Qt print support, as after
// `apt-get remove libqt6printsupport6`. A program of its own, so that nothing has mapped the
// library before it is hidden: only the print module links it.
class TestModuleLibraryMissing : public QObject {
    Q_OBJECT

private slots:
    void namesThePackageOfTheLibrary() {
        const QString libraries = QStringLiteral("/usr/lib/x86_64-linux-gnu");
        const QString hidden =
            HideLibraryInPrivateMounts(libraries, QStringLiteral("libQt6PrintSupport.so.6"));
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden));
        QVERIFY(!QFile::exists(libraries + "/libQt6PrintSupport.so.6"));
        QTemporaryDir dir;
        QVERIFY(QFile::copy(QDir(qEnvironmentVariable("ZN_MODULE_DIR")).filePath("print.so"),
                            dir.filePath("print.so")));
        ModuleLoader loader(
            {QStringLiteral("print"),
             QStringLiteral("zarnovel"),
             {{QStringLiteral("libQt6PrintSupport.so.6"), QStringLiteral("libqt6printsupport6")}}},
            {dir.path()});
        QVERIFY(loader.CheckInstalled());
        QCOMPARE(loader.Load<QObject>(), nullptr);
        QVERIFY(loader.Failure());
        QCOMPARE(loader.Failure()->kind, ModuleFailure::LibraryMissing);
        QCOMPARE(loader.Failure()->library, "libQt6PrintSupport.so.6");
        QCOMPARE(loader.Failure()->package, "libqt6printsupport6");
        QVERIFY2(loader.Failure()->detail.contains("cannot open shared object file"),
                 qPrintable(loader.Failure()->detail));
    }
};

QTEST_GUILESS_MAIN(TestModuleLibraryMissing)
#include "test_module_library_missing.moc"
