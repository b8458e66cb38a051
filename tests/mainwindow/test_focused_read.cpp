#include "MainWindowFixture.h"
#include "mainwindow/DesktopRouter.h"
#include "mainwindow/FocusedRead.h"
#include "mainwindow/RichTextPane.h"
#include "mainwindow/WindowBus.h"
#include "popup/PopupWindow.h"
#include "settings/IniAccess.h"
#include "support/StandInService.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QWindow>

namespace {

// As a Wayland compositor does: the clipboard's new text is offered to a program when one of its
// windows gets the keyboard, and until then it reads the text offered before. A window of ours gets
// it with the focus; a popup as it shows, grabbing the keyboard.
class OfferOnFocus : public QObject {
public:
    OfferOnFocus(const QString& before, QString after, const QWidget* window, QWidget* popup)
        : m_after(std::move(after)) {
        QGuiApplication::clipboard()->setText(before);
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this, window](QWindow* focused) {
            if (focused && focused == window->windowHandle())
                Offer();
        });
        popup->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show)
            Offer();
        return false;
    }

private:
    void Offer() {
        if (!std::exchange(m_offered, true))
            QGuiApplication::clipboard()->setText(m_after);
    }

    QString m_after;
    bool m_offered = false;
};

} // namespace

// The selection and the clipboard are read once the window that asks has the keyboard focus, so
// that the text read is the one just selected, and never an older one.
class TestFocusedRead : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<StandInService> m_service;

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_service = std::make_unique<StandInService>();
    }
    void cleanup() {
        m_service.reset();
        m_dir.reset();
    }

    // Every way the desktop's Translate reaches: the popup, the window by the option, and a second
    // start's --selection through the bus, as the program wires it.
    void readsTheTextOfferedWithTheFocus_data() {
        QTest::addColumn<bool>("viaBus");
        QTest::addColumn<bool>("toWindow");
        QTest::newRow("popup") << false << false;
        QTest::newRow("window") << false << true;
        QTest::newRow("--selection, popup") << true << false;
        QTest::newRow("--selection, window") << true << true;
    }
    void readsTheTextOfferedWithTheFocus() {
        QFETCH(bool, viaBus);
        QFETCH(bool, toWindow);
        const QString ini = m_dir->filePath(QStringLiteral("Zarnovel.ini"));
        QVERIFY(WriteFile(
            ini, QStringLiteral("[Service]\nWebAddress=http://translate.google.com\n[Connection]\n"
                                "NoProxy=0\nAddress=127.0.0.1\nPort=%1\n[Desktop]\nSelectionToWindow=%2\n")
                     .arg(m_service->port())
                     .arg(toWindow ? 1 : 0)
                     .toUtf8()));
        const auto form = ShowMainWindow(ini);
        PopupWindow popup(form->Session());
        DesktopRouter router(*form, popup, nullptr);
        router.ApplyOptions();
        WindowBus bus(*form);
        bus.SetSelectionRoute([&router] { router.Perform(DesktopCommand::TranslateSelection); });
        // The user selects in another program, which has the focus.
        form->hide();
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        QTRY_COMPARE(QGuiApplication::focusWindow(), elsewhere.windowHandle());
        m_service->enqueueTranslation(QStringLiteral("كتاب"));
        const OfferOnFocus offer(QStringLiteral("an older text"), QStringLiteral("book"), form.get(), &popup);
        if (viaBus)
            QCOMPARE(bus.TakeSelection(), QString());
        else
            router.Perform(DesktopCommand::TranslateSelection);
        QTRY_COMPARE(m_service->requests().size(), 1);
        QVERIFY2(m_service->requests().first().contains("&text=book&"),
                 m_service->requests().first().constData());
        if (toWindow) {
            QTRY_COMPARE(Find<RichTextPane>(form.get(), "e2")->GetBodyText(), QStringLiteral("كتاب"));
        } else {
            QTRY_COMPARE(Find<QTextEdit>(&popup, "edTranslation")->toPlainText(), QStringLiteral("كتاب"));
        }
    }

    // A window that never gets the focus reads nothing, within the bound, and the popup says so
    // instead of sending the text offered before.
    void focusThatNeverComesReadsNothing() {
        QWidget window;
        QGuiApplication::clipboard()->setText(QStringLiteral("an older text"));
        bool called = false;
        std::optional<ClipboardReading> reading;
        QElapsedTimer clock;
        clock.start();
        ReadWhenFocused(
            &window, ReadSource::Clipboard,
            [&](const std::optional<ClipboardReading>& read) {
                called = true;
                reading = read;
            },
            300);
        QTRY_VERIFY(called);
        QVERIFY(clock.elapsed() >= 250);
        QVERIFY(!reading);
    }

    // The widget goes first: nothing is read, nothing is called.
    void windowThatGoesEndsTheRead() {
        auto* window = new QWidget;
        bool called = false;
        ReadWhenFocused(
            window, ReadSource::Clipboard, [&](const std::optional<ClipboardReading>&) { called = true; },
            100);
        delete window;
        QTest::qWait(250);
        QVERIFY(!called);
    }
};

ZN_APPLICATION_TEST_MAIN(TestFocusedRead)

#include "test_focused_read.moc"
