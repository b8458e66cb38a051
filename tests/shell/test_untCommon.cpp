/*
 * Checks the message box that ShowMsg opens: its icon, buttons, title, text, owner and return
 * value. Since ShowMsg blocks, each test first calls AnswerNextBox, whose callback copies the
 * box's properties into a SeenBox and then closes the box as a user would. Once ShowMsg returns,
 * the test compares that copy with what it expects.
 */
#include "platform/Application.h"
#include "shell/untCommon.h"
#include "support/ModalAnswer.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {
enum class Answer { ClickOk, ClickCancel, Escape, CloseBox };

// Holds copies, so the values can still be compared after the box has closed. The parent pointer
// is only compared, not followed.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    Qt::TextFormat textFormat = Qt::AutoText;
    Qt::WindowModality modality = Qt::NonModal;
    QWidget* parent = nullptr;
};

// Records the box that ShowMsg opens, then closes it the given way.
void AnswerNextBox(SeenBox& seen, Answer answer) {
    // The record is captured by reference and must stay alive until the box has been answered;
    // callers keep it in a local variable across the ShowMsg call.
    OnNextModal<QMessageBox>([&seen, answer](QMessageBox* box) {
        // Filled before the box is closed, and in the order of the SeenBox fields, since the
        // braces assign by position.
        seen = {box->windowTitle(), box->text(),           box->icon(),        box->standardButtons(),
                box->textFormat(),  box->windowModality(), box->parentWidget()};
        switch (answer) {
        case Answer::ClickOk:
            box->button(QMessageBox::Ok)->click();
            break;
        case Answer::ClickCancel:
            // button() returns null when the box has no such button, so this answer suits only
            // kinds that offer Cancel, which here is kind 3.
            box->button(QMessageBox::Cancel)->click();
            break;
        case Answer::Escape:
            QTest::keyClick(box, Qt::Key_Escape);
            break;
        case Answer::CloseBox:
            box->close();
            break;
        }
    });
}
} // namespace

class TestUntCommon : public QObject {
    Q_OBJECT
private slots:
    // Set once for the whole run; a test that changes the title has to put it back.
    void initTestCase() { Application::SetTitle(QStringLiteral("Zarnovel")); }

    // Kinds 0 to 3 each have their own icon, and only 3 offers Cancel. Other numbers, negative
    // ones included, give a box without icon and with OK alone. The result is 1 for OK and 2 for
    // Cancel.
    void kindsAndResults_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QMessageBox::Icon>("icon");
        QTest::addColumn<QMessageBox::StandardButtons>("buttons");
        QTest::addColumn<int>("result");
        const QMessageBox::StandardButtons ok = QMessageBox::Ok;
        const QMessageBox::StandardButtons okCancel = QMessageBox::Ok | QMessageBox::Cancel;
        QTest::newRow("warning, OK") << 0 << Answer::ClickOk << QMessageBox::Warning << ok << 1;
        QTest::newRow("error, OK") << 1 << Answer::ClickOk << QMessageBox::Critical << ok << 1;
        QTest::newRow("information, OK") << 2 << Answer::ClickOk << QMessageBox::Information << ok << 1;
        // With OK as the only button, Escape and the close box count as OK and return 1; in the
        // question box the same two return 2.
        QTest::newRow("information, Escape is OK")
            << 2 << Answer::Escape << QMessageBox::Information << ok << 1;
        QTest::newRow("information, close box is OK")
            << 2 << Answer::CloseBox << QMessageBox::Information << ok << 1;
        QTest::newRow("question, OK") << 3 << Answer::ClickOk << QMessageBox::Question << okCancel << 1;
        QTest::newRow("question, Cancel")
            << 3 << Answer::ClickCancel << QMessageBox::Question << okCancel << 2;
        QTest::newRow("question, Escape") << 3 << Answer::Escape << QMessageBox::Question << okCancel << 2;
        QTest::newRow("question, close box")
            << 3 << Answer::CloseBox << QMessageBox::Question << okCancel << 2;
        QTest::newRow("kind 4, plain") << 4 << Answer::ClickOk << QMessageBox::NoIcon << ok << 1;
        QTest::newRow("kind 9, plain") << 9 << Answer::ClickOk << QMessageBox::NoIcon << ok << 1;
        QTest::newRow("kind 255, Escape") << 255 << Answer::Escape << QMessageBox::NoIcon << ok << 1;
        QTest::newRow("kind -1, plain") << -1 << Answer::ClickOk << QMessageBox::NoIcon << ok << 1;
    }

    void kindsAndResults() {
        QFETCH(int, kind);
        QFETCH(Answer, answer);
        SeenBox seen;
        // Comes before ShowMsg, which does not return until the box is answered.
        AnswerNextBox(seen, answer);
        const int result = ShowMsg(QStringLiteral("Time out."), kind);
        QCOMPARE(seen.title, QStringLiteral("Zarnovel"));
        QCOMPARE(seen.text, QStringLiteral("Time out."));
        QTEST(seen.icon, "icon");
        QTEST(seen.buttons, "buttons");
        QTEST(result, "result");
    }

    void titleIsReadWhenShown() {
        Application::SetTitle(QStringLiteral("Other title"));
        SeenBox seen;
        AnswerNextBox(seen, Answer::ClickOk);
        ShowMsg(QStringLiteral("x"), 2);
        // Restored before the comparison, because a failing QCOMPARE leaves the function at once
        // and later tests would see the wrong title.
        Application::SetTitle(QStringLiteral("Zarnovel"));
        QCOMPARE(seen.title, QStringLiteral("Other title"));
    }

    // With automatic format detection the tags could be taken as markup and vanish from the
    // display, so the format must be PlainText and the text unchanged.
    void messageIsPlainText() {
        SeenBox seen;
        AnswerNextBox(seen, Answer::ClickOk);
        ShowMsg(QStringLiteral("<b>5 < 6</b>"), 0);
        QCOMPARE(seen.textFormat, Qt::PlainText);
        QCOMPARE(seen.text, QStringLiteral("<b>5 < 6</b>"));
    }

    void ownedByActiveWindowAndApplicationModal() {
        QWidget window;
        window.show();
        window.activateWindow();
        // The box is expected to belong to the active window, so activation has to be complete
        // before ShowMsg runs.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        SeenBox seen;
        AnswerNextBox(seen, Answer::ClickOk);
        ShowMsg(QStringLiteral("x"), 2);
        QCOMPARE(seen.parent, &window);
        // Application modality blocks input to the program's other windows too, not just to the
        // owner.
        QCOMPARE(seen.modality, Qt::ApplicationModal);
    }
};

// Message boxes are widgets, so this main creates a full QApplication.
QTEST_MAIN(TestUntCommon)
#include "test_untCommon.moc"
