/*
 * Opens the main window, the history, the options dialog and the About box in turn and fails if
 * CaptionFit::Cut reports anything for them. One test body runs once per language row, and the
 * language is chosen before the first window is built. All windows of a row share one settings
 * file in a temporary folder, which initTestCase also puts into IniFileName.
 */
#include "MainWindowFixture.h"
#include "mainwindow/HistoryWindow.h"
#include "options/frm_Options.h"
#include "platform/CaptionFit.h"
#include "platform/InterfaceLanguage.h"
#include "shell/frm_About.h"
#include "support/LanguageFolder.h"

#include <QTabWidget>
#include <QTemporaryDir>

// Every caption of every window fits its control, in English and in Arabic, at the scale the
// test runs at: CTest runs it at 100 % and again with QT_SCALE_FACTOR=2.
class TestWindowCaptionsFit : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<LanguageFolder> m_languages;
    QTemporaryDir m_dir;

    QString Ini() const { return m_dir.filePath(QStringLiteral("Zarnovel.ini")); }

    // Joins the cut captions into one failure message, such as "history at scale 2: a; b"; the
    // scale reads 1 when QT_SCALE_FACTOR is unset.
    static QString Told(const QString& window, const QStringList& cut) {
        return window + QStringLiteral(" at scale ") + qEnvironmentVariable("QT_SCALE_FACTOR", "1") +
               QStringLiteral(": ") + cut.join(QStringLiteral("; "));
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_languages = std::make_unique<LanguageFolder>();
        IniFileName = Ini();
    }

    // Runs after each row, even a failed one, so the Arabic choice does not outlast its row.
    void cleanup() { InterfaceLanguage::Choose(m_languages->path(QStringLiteral("English.ini"))); }

    void everyWindow_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "English.ini";
        QTest::newRow("Arabic") << "Arabic.ini";
    }

    // A failed check returns at once, so the windows after it go unmeasured in that row.
    void everyWindow() {
        QFETCH(QString, language);
        InterfaceLanguage::Choose(m_languages->path(language));
        const auto main = ShowMainWindow(Ini());
        QStringList cut = CaptionFit::Cut(main.get());
        QVERIFY2(cut.isEmpty(), qPrintable(Told("main window", cut)));

        QTest::keyClick(main.get(), Qt::Key_H, Qt::ControlModifier);
        auto* history = main->findChild<HistoryWindow*>(QStringLiteral("frmHistory"));
        // The null test comes first because the lambda dereferences history.
        QVERIFY(history && QTest::qWaitFor([history] { return history->isVisible(); }));
        cut = CaptionFit::Cut(history);
        QVERIFY2(cut.isEmpty(), qPrintable(Told("history", cut)));
        history->close();

        Params = SettingsFile(Ini()).Load();
        TfrmOptions options(Ini());
        options.show();
        auto* pages = Find<QTabWidget>(&options, "PageControl1");
        for (int page = 0; page < pages->count(); ++page) {
            // A tab widget shows only its current page, so each page is brought forward before it
            // is measured.
            pages->setCurrentIndex(page);
            QVERIFY(QTest::qWaitForWindowExposed(&options));
            cut = CaptionFit::Cut(pages->widget(page));
            QVERIFY2(cut.isEmpty(), qPrintable(Told(pages->tabText(page), cut)));
            // The page's own origin is mapped into dialog coordinates, so a page reaching past the
            // dialog's edge fails even if its captions fit.
            const QRect inDialog(pages->widget(page)->mapTo(&options, QPoint()), pages->widget(page)->size());
            QVERIFY(options.rect().contains(inDialog));
        }
        cut = CaptionFit::Cut(&options);
        QVERIFY2(cut.isEmpty(), qPrintable(Told("options", cut)));

        TfrmAbout about;
        about.show();
        cut = CaptionFit::Cut(&about);
        QVERIFY2(cut.isEmpty(), qPrintable(Told("About", cut)));
    }
};

ZN_APPLICATION_TEST_MAIN(TestWindowCaptionsFit)
#include "test_window_captions_fit.moc"
