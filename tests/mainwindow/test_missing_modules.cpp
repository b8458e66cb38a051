#include "MainWindowFixture.h"
#include "mainwindow/RichTextPane.h"

#include <QDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>

// The window without its modules: it starts and translates, and each command whose module is
// missing or cannot load is disabled, its hint and the status bar saying which package to
// install. The module folder is the test's own (ZN_MODULE_DIR), emptied or spoilt.
class TestMissingModules : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTemporaryDir> m_modules;
    std::unique_ptr<TfrmMain> m_form;
    QByteArray m_builtModules;
    QStringList m_dialogs;

    void Start() {
        qputenv("ZN_MODULE_DIR", QFile::encodeName(m_modules->path()));
        m_form = ShowMainWindow(m_dir->filePath(QStringLiteral("Zarnovel.ini")));
        QApplication::setActiveWindow(m_form.get());
    }
    QToolButton* Button(const QString& name) const {
        return Find<QToolButton>(m_form.get(), name.toLatin1().constData());
    }
    QString StatusText() const { return Find<QStatusBar>(m_form.get(), "Bar")->currentMessage(); }
    // Any dialog that a command opens is recorded and closed.
    void WatchForDialog() {
        OnNextModal<QDialog>([this](QDialog* dialog) {
            m_dialogs.append(QString::fromLatin1(dialog->metaObject()->className()));
            dialog->reject();
        });
    }
    // The command by its button and by its key.
    void UseCommand(const QString& button, const QKeySequence& keys) {
        WatchForDialog();
        QTest::mouseClick(Button(button), Qt::LeftButton);
        Find<RichTextPane>(m_form.get(), "E1")->setFocus();
        QTest::keySequence(m_form.get(), keys);
        QTest::qWait(100);
    }

private slots:
    void initTestCase() { m_builtModules = qgetenv("ZN_MODULE_DIR"); }
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_modules = std::make_unique<QTemporaryDir>();
        m_dialogs.clear();
    }
    void cleanup() {
        m_form.reset();
        qputenv("ZN_MODULE_DIR", m_builtModules);
    }

    void everyModuleRemoved_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("reason");
        QTest::newRow("print") << "btnPrint" << QKeySequence(Qt::CTRL | Qt::Key_P)
                               << "The print preview is not installed (Debian package zarnovel)";
    }
    void everyModuleRemoved() {
        QFETCH(QString, button);
        QFETCH(QKeySequence, keys);
        QFETCH(QString, reason);
        Start();
        QVERIFY(!Button(button)->isEnabled());
        QCOMPARE(Button(button)->toolTip(), reason);
        QCOMPARE(Button(button)->accessibleDescription(), reason);
        QCOMPARE(StatusText(), reason);
        UseCommand(button, keys);
        QCOMPARE(m_dialogs, QStringList());
        // The rest of the window goes on: it translates.
        const qsizetype asked = StandInWebService().requests().size();
        Find<RichTextPane>(m_form.get(), "E1")->SetBodyText(QStringLiteral("hello"));
        QTest::mouseClick(Find<QPushButton>(m_form.get(), "btnTranslate"), Qt::LeftButton);
        QTRY_VERIFY(!m_form->IsTranslating());
        QCOMPARE(StandInWebService().requests().size(), asked + 1);
        QCOMPARE(Find<RichTextPane>(m_form.get(), "e2")->GetBodyText(), QStringLiteral("OK"));
    }

    // A module file that is there but does not load leaves its command enabled until its first
    // use, which disables it and tells why; no dialog opens, and nothing else changes.
    void moduleThatDoesNotLoad_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("reason");
        QTest::newRow("print") << "btnPrint"
                               << "print.so" << QKeySequence(Qt::CTRL | Qt::Key_P)
                               << "The print preview cannot start: its file is damaged or of another version "
                                  "(reinstall the Debian package zarnovel)";
    }
    void moduleThatDoesNotLoad() {
        QFETCH(QString, button);
        QFETCH(QString, file);
        QFETCH(QKeySequence, keys);
        QFETCH(QString, reason);
        QVERIFY(WriteFile(m_modules->filePath(file), QByteArray(4096, 'x')));
        Start();
        QVERIFY(Button(button)->isEnabled());
        const QString hint = Button(button)->toolTip();
        QVERIFY(StatusText() != reason);
        UseCommand(button, keys);
        QCOMPARE(m_dialogs, QStringList());
        QVERIFY(!Button(button)->isEnabled());
        QVERIFY(hint != reason);
        QCOMPARE(Button(button)->toolTip(), reason);
        QCOMPARE(StatusText(), reason);
    }

    // With its module in place the command works, its module loaded on the first use only.
    void moduleInPlace() {
        QVERIFY(QFile::copy(QDir(QString::fromLocal8Bit(m_builtModules)).filePath(QStringLiteral("print.so")),
                            m_modules->filePath(QStringLiteral("print.so"))));
        Start();
        QVERIFY(Button(QStringLiteral("btnPrint"))->isEnabled());
        QCOMPARE(Button(QStringLiteral("btnPrint"))->toolTip(), QStringLiteral("Print"));
        WatchForDialog();
        QTest::mouseClick(Button(QStringLiteral("btnPrint")), Qt::LeftButton);
        QCOMPARE(m_dialogs, QStringList{QStringLiteral("QPrintPreviewDialog")});
        QVERIFY(Button(QStringLiteral("btnPrint"))->isEnabled());
    }
};

ZN_APPLICATION_TEST_MAIN(TestMissingModules)
#include "test_missing_modules.moc"
