/*
 * Tests what a form inherits from TfrmRoot: its treatment of coloured panels, its font and title,
 * its answer to the Enter keys and its place on the screen. Two small derived forms supply the
 * widgets, one with panels at two depths and one with two buttons and a text box that the key test
 * looks up by object name. Every test builds its own form on the stack, so no focus or click count
 * carries over between rows. The key and centring tests show the form before they check anything.
 */
#include "platform/Panel.h"
#include "platform/frm_Root.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// A form derived from the base form, holding panels at several depths.
class TfrmPanels : public TfrmRoot {
    Q_OBJECT
public:
    TfrmPanels() {
        auto* group = new QGroupBox(this);
        group->setObjectName(QStringLiteral("GroupBox1"));
        face = AddPanel(this, "pnlFace", TPanel::BtnFace());
        white = AddPanel(this, "pnlWhite", Qt::white);
        nested = AddPanel(group, "pnlNested", Qt::yellow);
        // Comes last, when each panel already has its parent, name and colour.
        FormCreate();
    }
    TPanel* face;
    TPanel* white;
    TPanel* nested;

private:
    // The parent widget owns the new panel and deletes it, so the pointers kept in the form need
    // no clean-up.
    static TPanel* AddPanel(QWidget* parent, const char* name, const QColor& color) {
        auto* panel = new TPanel(parent);
        panel->setObjectName(QString::fromLatin1(name));
        panel->Color = color;
        return panel;
    }
};

// A form with a default button, a button that is not, and a box to type into.
class TfrmButtons : public TfrmRoot {
    Q_OBJECT
public:
    TfrmButtons() {
        // With autoDefault off, a button does not become the default by taking the focus. The
        // standard button stays the only default, and Return on the other one tests the focused
        // button alone.
        for (QPushButton** button : {&standard, &other}) {
            *button = new QPushButton(this);
            (*button)->setAutoDefault(false);
        }
        standard->setObjectName(QStringLiteral("standard"));
        other->setObjectName(QStringLiteral("other"));
        standard->setDefault(true);
        box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("box"));
    }
    QPushButton* standard;
    QPushButton* other;
    QLineEdit* box;
};

class TestRootForm : public QObject {
    Q_OBJECT
private slots:
    // The nested panel sits in a group box, so it passes only if the rule also holds below the
    // form's direct children.
    void onlyColouredPanelsLoseTheParentBackground() {
        TfrmPanels form;
        QVERIFY(form.face->ParentBackground);
        QVERIFY(!form.white->ParentBackground);
        QVERIFY(!form.nested->ParentBackground);
        QCOMPARE(form.white->Color, QColor(Qt::white));
    }

    void baseFormStyle() {
        TfrmRoot form;
        QCOMPARE(form.font().family(), "Tahoma");
        QCOMPARE(form.font().pixelSize(), 12);
        QCOMPARE(form.windowTitle(), "frmRoot");
    }

    void enterPressesTheFocusedButton_data() {
        QTest::addColumn<QString>("focused");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("pressed");
        const Qt::KeyboardModifiers none, keypad = Qt::KeypadModifier;
        QTest::newRow("Return on the other button") << "other" << int(Qt::Key_Return) << none << "other";
        QTest::newRow("keypad Enter on the other button")
            << "other" << int(Qt::Key_Enter) << keypad << "other";
        QTest::newRow("Return on the default button")
            << "standard" << int(Qt::Key_Return) << none << "standard";
        // The box is no button, so the press has to end at the default button.
        QTest::newRow("Return in the box") << "box" << int(Qt::Key_Return) << none << "standard";
        // The empty name matches neither button, so both click counts must stay at 0.
        QTest::newRow("Ctrl+Return on the other button")
            << "other" << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << "";
    }
    void enterPressesTheFocusedButton() {
        QFETCH(QString, focused);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, pressed);
        TfrmButtons form;
        form.show();
        // A widget holds the keyboard focus only in the active window, so this has to come before
        // setFocus.
        QApplication::setActiveWindow(&form);
        QSignalSpy standard(form.standard, &QPushButton::clicked);
        QSignalSpy other(form.other, &QPushButton::clicked);
        auto* target = form.findChild<QWidget*>(focused);
        target->setFocus();
        QTest::keyClick(target, Qt::Key(key), modifiers);
        QCOMPARE(standard.size(), pressed == "standard" ? 1 : 0);
        QCOMPARE(other.size(), pressed == "other" ? 1 : 0);
    }

    void centredWhenShown() {
        TfrmRoot form;
        form.show();
        const QRect area = form.screen()->availableGeometry();
        // Within the width of the window frame.
        QVERIFY(qAbs(form.frameGeometry().center().x() - area.center().x()) <= 3);
        QVERIFY(qAbs(form.frameGeometry().center().y() - area.center().y()) <= 3);
    }
};

QTEST_MAIN(TestRootForm)
#include "test_root_form.moc"
