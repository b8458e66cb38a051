/*
 * Checks that an AppException thrown inside an event handler ends in a critical message box that
 * shows its text literally. Thrower raises the error when it receives a user event, and
 * RecordNextBox() copies what the box shows and closes it. The recorder must be set up before the
 * event is sent, because the box opens during that call.
 */
#include "core/AppException.h"
#include "platform/Application.h"
#include "support/ModalAnswer.h"

#include <QMessageBox>
#include <QtTest>

namespace {
// Throws the given error from its event handler, as a command of the program would.
class Thrower : public QObject {
public:
    explicit Thrower(QString message) : m_message(std::move(message)) {}

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User)
            throw AppException(m_message);
        return QObject::event(event);
    }

private:
    QString m_message;
};

// Keeps copies because the box is gone when the checks run. The default format and icon differ
// from the expected ones, so a box that never appeared fails the test.
struct SeenBox {
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

void RecordNextBox(SeenBox& seen) {
    // The caller's record is captured by reference and must live until the box has opened.
    // Accepting the box lets the blocked sendEvent() return.
    OnNextModal<QMessageBox>([&seen](QMessageBox* box) {
        seen = {box->windowTitle(), box->text(), box->textFormat(), box->icon()};
        box->accept();
    });
}
} // namespace

class TestApplication : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Application::SetTitle(QStringLiteral("Zarnovel")); }

    // What the user typed reaches the error box as typed: markup is not read.
    void errorBoxShowsPlainText_data() {
        // The shown text is the message with a full stop added; tags and entities stay as they
        // are.
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("tags") << "'<b>80</b>' is not a valid integer value"
                              << "'<b>80</b>' is not a valid integer value.";
        QTest::newRow("entity") << "Unable to write to /tmp/a&amp;b"
                                << "Unable to write to /tmp/a&amp;b.";
        QTest::newRow("line break tag") << "one<br>two"
                                        << "one<br>two.";
    }
    void errorBoxShowsPlainText() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        SeenBox seen;
        RecordNextBox(seen);
        Thrower thrower(message);
        QEvent event(QEvent::User);
        // The exception must not leave sendEvent(), which reports the event as not handled.
        QCOMPARE(QCoreApplication::sendEvent(&thrower, &event), false);
        QCOMPARE(seen.title, "Zarnovel");
        QCOMPARE(seen.text, shown);
        QCOMPARE(seen.format, Qt::PlainText);
        QCOMPARE(seen.icon, QMessageBox::Critical);
    }
};

int main(int argc, char** argv) {
    // The tests need the program's own Application object, so the usual QTest main macro is not
    // used.
    Application app(argc, argv);
    TestApplication test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_application.moc"
