/*
 * Builds small fixed dialogs whose captions are wider than their places, shows them and checks how
 * the window and its controls have grown. CaptionFit::Cut is the measure: it lists the controls
 * whose text does not fit, before and after the showing. The numbers in the constructors are the
 * baseline of the checks, above all the width of 200 and the margin of 10, which is measured from
 * the right edge when the layout runs from right to left.
 */
#include "platform/CaptionFit.h"
#include "platform/frm_Root.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {
// The parent owns the new widget. A QLineEdit gets no text whatever the caller passes, so it stays
// empty.
template <class Widget>
Widget* Make(QWidget* parent, const char* name, const QRect& place, const char* text) {
    auto* widget = new Widget(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(place);
    if constexpr (!std::is_same_v<Widget, QLineEdit>)
        widget->setText(QString::fromUtf8(text));
    return widget;
}
} // namespace

// A dialog described for short captions, given longer ones.
class TfrmLonger : public TfrmRoot {
    Q_OBJECT
public:
    TfrmLonger() {
        setObjectName(QStringLiteral("frmLonger"));
        setFixedSize(200, 90);
        label = Make<QLabel>(this, "labFree", {10, 10, 40, 14}, "A caption much longer than forty pixels");
        // Reaches from 10 to 190 in a window 200 wide, so the caption can fit only if the window
        // itself grows.
        check = Make<QCheckBox>(this, "chkEdge", {10, 40, 180, 17},
                                "A check box whose caption runs past the dialog's edge");
        // The label ends at 40 and the box begins at 60 at the same height, so it has only 20
        // pixels to grow into before it would cover the box.
        blocked = Make<QLabel>(this, "labBlocked", {10, 65, 30, 14}, "Address of the proxy :");
        Make<QLineEdit>(this, "edtBeside", {60, 62, 130, 20}, "");
    }
    QLabel* label;
    QCheckBox* check;
    QLabel* blocked;
};

// A dialog whose long caption stands in a group: the group grows with the window.
class TfrmGrouped : public TfrmRoot {
    Q_OBJECT
public:
    TfrmGrouped() {
        setObjectName(QStringLiteral("frmGrouped"));
        setFixedSize(200, 60);
        group = new QGroupBox(this);
        group->setObjectName(QStringLiteral("grpOuter"));
        // The group ends at 180 in the window and the check box at 165 inside the group, which is
        // 175 in the window. A longer caption therefore needs both the group and the window to
        // grow.
        group->setGeometry(10, 5, 170, 50);
        check = Make<QCheckBox>(group, "chkInner", {5, 20, 160, 17},
                                "A check box whose caption runs past its group's edge and the dialog's");
    }
    QGroupBox* group;
    QCheckBox* check;
};

class TestCaptionFit : public QObject {
    Q_OBJECT
private slots:
    // The direction belongs to the application and not to a form, so a right-to-left row would
    // otherwise carry over into the next test.
    void cleanup() { QGuiApplication::setLayoutDirection(Qt::LeftToRight); }
    void tooSmallWindowGrows_data();
    void tooSmallWindowGrows();
    void groupGrowsWithTheWindow_data();
    void groupGrowsWithTheWindow();
    void fittingFormStaysAsDescribed();
};

void TestCaptionFit::tooSmallWindowGrows_data() {
    QTest::addColumn<bool>("fromRight");
    QTest::newRow("left to right") << false;
    QTest::newRow("right to left") << true;
}

void TestCaptionFit::tooSmallWindowGrows() {
    QFETCH(bool, fromRight);
    // Set before the form is built, so its widgets have the direction of the row from the start.
    QGuiApplication::setLayoutDirection(fromRight ? Qt::RightToLeft : Qt::LeftToRight);
    TfrmLonger form;
    // Counted before show(): all three captions are cut at this point, so it is the showing that
    // makes two of them fit.
    QCOMPARE(CaptionFit::Cut(&form).size(), 3);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // A label beside a box is not laid over it: that one is told, the others fit now.
    QCOMPARE(CaptionFit::Cut(&form), QStringList{QStringLiteral("labBlocked: needs %1 pixels, has %2")
                                                     .arg(form.blocked->sizeHint().width())
                                                     .arg(form.blocked->width())});
    QVERIFY(form.width() > 200);
    // Equal limits mean that the dialog has grown and still has a fixed size.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QVERIFY(form.check->width() >= form.check->sizeHint().width());
    QVERIFY(form.label->width() >= form.label->sizeHint().width());
    // Each grew towards its text's end and still starts where it was described.
    if (fromRight)
        QCOMPARE(form.width() - 1 - form.check->geometry().right(), 10);
    else
        QCOMPARE(form.check->x(), 10);
}

void TestCaptionFit::groupGrowsWithTheWindow_data() {
    tooSmallWindowGrows_data();
}

// The group keeps its place from the edge it was described at, the other edge moves out; it
// holds its check box whole.
void TestCaptionFit::groupGrowsWithTheWindow() {
    QFETCH(bool, fromRight);
    QGuiApplication::setLayoutDirection(fromRight ? Qt::RightToLeft : Qt::LeftToRight);
    TfrmGrouped form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.width() > 200);
    QVERIFY(CaptionFit::Cut(&form).isEmpty());
    QVERIFY(form.rect().contains(form.group->geometry()));
    // The place of the check box is given in the coordinates of its group, so it is held against
    // the group's rect() and not its geometry().
    QVERIFY(form.group->rect().contains(form.check->geometry()));
    // QRect::right() is x + width - 1, so the gap on the right is the window's width - 1 -
    // right(). In a window 300 wide, a group with right() at 289 leaves 300 - 1 - 289 = 10.
    QCOMPARE(fromRight ? form.width() - 1 - form.group->geometry().right() : form.group->x(), 10);
}

void TestCaptionFit::fittingFormStaysAsDescribed() {
    TfrmRoot form;
    form.setFixedSize(300, 60);
    auto* label = Make<QLabel>(&form, "labShort", {10, 10, 100, 14}, "Short");
    form.show();
    // The caption fits its 100 pixels, so the showing must leave both the window and the label
    // exactly as they were set.
    QCOMPARE(form.size(), QSize(300, 60));
    QCOMPARE(label->geometry(), QRect(10, 10, 100, 14));
    QVERIFY(CaptionFit::Cut(&form).isEmpty());
}

QTEST_MAIN(TestCaptionFit)
#include "test_caption_fit.moc"
