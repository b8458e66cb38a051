// The window's first frame comes before the saved panes are read and before the spelling's
// dictionaries load; the panes are filled a moment later, and a key typed before that lands in
// the saved text, which comes back first.
#include "MainWindowFixture.h"
#include "history/PaneStore.h"
#include "mainwindow/PaneSpelling.h"
#include "mainwindow/RichTextPane.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray MappedFiles() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

// What the process has mapped when the main window first paints.
class FirstPaint : public QObject {
public:
    FirstPaint() { qApp->installEventFilter(this); }
    ~FirstPaint() override { qApp->removeEventFilter(this); }
    QByteArray maps;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && maps.isEmpty() && qobject_cast<TfrmMain*>(watched))
            maps = MappedFiles();
        return false;
    }
};

// The panes as a run before this one left them.
bool SaveDraft() {
    PaneStore store;
    if (!store.Open()) {
        qWarning("%s", qPrintable(store.error()));
        return false;
    }
    return store.Save({QStringLiteral("saved source"), QStringLiteral("saved result"), 0});
}

QString SavedSource() {
    PaneStore store;
    return store.Open() ? store.Load().value_or(PaneState{}).source : QStringLiteral("<cannot open>");
}

} // namespace

class TestFirstFrame : public QObject {
    Q_OBJECT
private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_ini = m_dir->filePath(QStringLiteral("Zarnovel.ini"));
        QVERIFY(WriteFile(m_ini, StandInSettings()));
    }

    // First in this program, so that nothing before it has loaded these libraries (the pane file
    // is left to the window to make).
    void firstFrameLoadsNeitherSqliteNorSpelling() {
        FirstPaint paint;
        TfrmMain form(m_ini);
        form.show();
        QTRY_VERIFY_WITH_TIMEOUT(!paint.maps.isEmpty() && form.HasReadPanes(), 10000);
        for (const char* library : {"libqsqlite", "spelling.so", "libhunspell"})
            QVERIFY2(!paint.maps.contains(library), library);
        // They do load once the frame is there.
        QTRY_VERIFY_WITH_TIMEOUT(MappedFiles().contains("libqsqlite"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(MappedFiles().contains("spelling.so"), 10000);
    }

    void savedPanesComeBack_data() {
        QTest::addColumn<QString>("typed");
        QTest::newRow("nothing typed") << QString();
        QTest::newRow("typed before the panes are read") << QStringLiteral("typed");
    }
    // Keys sent before the event loop runs reach the pane before the first frame is painted,
    // so before the pane file is read.
    void savedPanesComeBack() {
        QFETCH(QString, typed);
        QVERIFY(SaveDraft());
        TfrmMain form(m_ini);
        form.show();
        auto* source = Find<RichTextPane>(&form, "E1");
        auto* result = Find<RichTextPane>(&form, "e2");
        source->setFocus();
        QTest::keyClicks(source, typed);
        QTRY_VERIFY_WITH_TIMEOUT(form.HasReadPanes(), 10000);
        const QString shown = source->GetBodyText();
        QVERIFY2(shown.contains(QStringLiteral("saved source")), qPrintable(shown));
        QCOMPARE(shown.size(), QStringLiteral("saved source").size() + typed.size());
        QVERIFY2(shown.contains(typed), qPrintable(shown));
        QCOMPARE(result->GetBodyText(), QStringLiteral("saved result"));
        // What is kept from now on holds both.
        QTRY_COMPARE_WITH_TIMEOUT(SavedSource(), shown, 10000);
    }

    // A second start's --selection can reach the window before the pane file is read: the text
    // handed in replaces the draft as one edit, which Ctrl+Z undoes to bring the draft back.
    void handedTextLeavesTheDraftUndoable() {
        QVERIFY(SaveDraft());
        TfrmMain form(m_ini);
        form.show();
        auto* source = Find<RichTextPane>(&form, "E1");
        QVERIFY(!form.HasReadPanes());
        form.TranslateHandedText(QStringLiteral("handed"));
        QTRY_VERIFY_WITH_TIMEOUT(form.HasReadPanes(), 10000);
        QCOMPARE(source->GetBodyText(), QStringLiteral("handed"));
        source->document()->undo();
        QCOMPARE(source->GetBodyText(), QStringLiteral("saved source"));
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_ini;
};

ZN_APPLICATION_TEST_MAIN(TestFirstFrame)
#include "test_first_frame.moc"
