#include "core/ModuleLoader.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// An interface that no module implements, as a module of another version would not.
class OtherInterface {
public:
    virtual ~OtherInterface() = default;
};
// Gives the interface the id string by which qobject_cast finds it in a plugin object.
Q_DECLARE_INTERFACE(OtherInterface, "example.zarnovel.Other/1")

Q_DECLARE_METATYPE(ModuleFailure::Kind)

namespace {
const QString LibraryFolder = QStringLiteral("/usr/lib/x86_64-linux-gnu");

// The module's own package stands apart from the list that pairs a library with its package: a
// missing or broken module file is blamed on the first, a missing library on the second.
ModuleDescription PrintSpec() {
    return {QStringLiteral("print"),
            QStringLiteral("zarnovel"),
            {{QStringLiteral("libQt6PrintSupport.so.6"), QStringLiteral("libqt6printsupport6")}}};
}

// The built modules' folder, which CTest gives the tests.
QString BuiltModule(const QString& name) {
    return QDir(qEnvironmentVariable("ZN_MODULE_DIR")).filePath(name + QStringLiteral(".so"));
}

// Sets or clears ZN_MODULE_DIR for the test's span.
class ModuleDirVariable {
public:
    // An empty value removes the variable instead of setting it to nothing, which is how the row
    // without a variable asks for the default folders.
    explicit ModuleDirVariable(const QString& value) : m_old(qgetenv("ZN_MODULE_DIR")) {
        if (value.isEmpty())
            qunsetenv("ZN_MODULE_DIR");
        else
            qputenv("ZN_MODULE_DIR", value.toLocal8Bit());
    }
    // Runs also when a failing QCOMPARE leaves the test early, so later tests still find the built
    // modules.
    ~ModuleDirVariable() { qputenv("ZN_MODULE_DIR", m_old); }

private:
    QByteArray m_old;
};
} // namespace

// Finding, loading and telling why not: each failure names the package that mends it.
class TestModuleLoader : public QObject {
    Q_OBJECT

private slots:
    void folders_data() {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QStringList>("folders");
        // For the program folder /opt/zn/bin/ the first place is lib/zarnovel inside it, the
        // second lib/zarnovel beside it. The order is the order of search.
        QTest::newRow("build folder or portable copy, then an install")
            << "" << QStringList{"/opt/zn/bin/lib/zarnovel", "/opt/zn/lib/zarnovel"};
        // The variable replaces both default folders, and its closing slash is dropped.
        QTest::newRow("the variable alone") << "/tmp/modules/" << QStringList{"/tmp/modules"};
    }
    void folders() {
        QFETCH(QString, variable);
        QFETCH(QStringList, folders);
        ModuleDirVariable set(variable);
        QCOMPARE(ModuleLoader::Folders(QStringLiteral("/opt/zn/bin/")), folders);
    }

    // The first folder that holds the module's file; with none, the first folder's file.
    void findsTheFolderThatHoldsIt_data() {
        QTest::addColumn<QStringList>("holding");
        QTest::addColumn<QString>("found");
        QTest::newRow("beside the program") << QStringList{"first", "second"} << "first";
        QTest::newRow("installed") << QStringList{"second"} << "second";
        QTest::newRow("nowhere") << QStringList{} << "first";
    }
    void findsTheFolderThatHoldsIt() {
        QFETCH(QStringList, holding);
        QFETCH(QString, found);
        QTemporaryDir dir;
        for (const QString& folder : {QStringLiteral("first"), QStringLiteral("second")}) {
            QVERIFY(QDir(dir.path()).mkpath(folder));
            if (holding.contains(folder))
                QVERIFY(QFile::copy(BuiltModule("print"), dir.filePath(folder + "/print.so")));
        }
        ModuleLoader loader(PrintSpec(), {dir.filePath("first"), dir.filePath("second")});
        // The name is known even if no folder holds the file, so that a message can say where the
        // module was expected.
        QCOMPARE(loader.FileName(), dir.filePath(found + "/print.so"));
        QCOMPARE(loader.CheckInstalled(), !holding.isEmpty());
        // CheckInstalled has to run first: it is the call that records the failure looked at here.
        QCOMPARE(loader.Failure().has_value(), holding.isEmpty());
    }

    void failures_data() {
        QTest::addColumn<QString>("file"); // what lies in the folder as print.so
        QTest::addColumn<ModuleFailure::Kind>("kind");
        QTest::newRow("no module file") << "" << ModuleFailure::NotInstalled;
        QTest::newRow("not a library") << "garbage" << ModuleFailure::Broken;
        // A sound shared library that carries no Qt plugin data, so it is found but is no module.
        QTest::newRow("a library, not a module")
            << LibraryFolder + "/libsodium.so.23" << ModuleFailure::Broken;
        // A folder does not count as the module's file, so it is reported as absent, not as
        // broken.
        QTest::newRow("a folder of that name") << "folder" << ModuleFailure::NotInstalled;
    }
    void failures() {
        QFETCH(QString, file);
        QFETCH(ModuleFailure::Kind, kind);
        QTemporaryDir dir;
        const QString module = dir.filePath("print.so");
        // The content starts with the four bytes that mark an ELF file and then breaks off. The
        // literal is in two parts because the E would otherwise be read as one more hex digit of
        // \x7f. Together they are 1 + 15 = 16 bytes.
        if (file == "garbage")
            QVERIFY(WriteFile(module, QByteArray("\x7f"
                                                 "ELF but no more",
                                                 16)));
        else if (file == "folder")
            QVERIFY(QDir().mkpath(module));
        else if (!file.isEmpty())
            QVERIFY(QFile::copy(file, module));
        ModuleLoader loader(PrintSpec(), {dir.path()});
        QCOMPARE(loader.Load<QObject>(), nullptr);
        QVERIFY(loader.Failure());
        QCOMPARE(loader.Failure()->kind, kind);
        QCOMPARE(loader.Failure()->package, "zarnovel");
        // Told once: a second use does not try again.
        QCOMPARE(loader.Load<QObject>(), nullptr);
        QCOMPARE(loader.Failure()->kind, kind);
    }

    void loadsOnceAndKeepsIt() {
        ModuleLoader loader(PrintSpec(), {QFileInfo(BuiltModule("print")).path()});
        QObject* module = loader.Load<QObject>();
        // Load is done by now, so the failure's detail can serve as the message; the test for a
        // failure avoids reading an empty optional.
        QVERIFY2(module, qPrintable(loader.Failure() ? loader.Failure()->detail : QString()));
        QVERIFY(!loader.Failure());
        // The same pointer again: a second call hands out the object already loaded.
        QCOMPARE(loader.Load<QObject>(), module);
    }

    void moduleOfAnotherInterfaceIsBroken() {
        ModuleLoader loader(PrintSpec(), {QFileInfo(BuiltModule("print")).path()});
        // The file is a real module and loads, but its object lacks the interface asked for. That
        // must give null with a recorded failure, not a null without an explanation.
        QCOMPARE(loader.Load<OtherInterface>(), nullptr);
        QVERIFY(loader.Failure());
        QCOMPARE(loader.Failure()->kind, ModuleFailure::Broken);
    }
};

QTEST_GUILESS_MAIN(TestModuleLoader)
#include "test_module_loader.moc"
