/*
 * Checks what the base form sets up: FormCreate clears ParentBackground on panels whose colour is
 * not the button face, both directly on the form and inside a group box, and a plain form gets its
 * font, title and centred place. Each test builds its own form, so the tests share nothing.
 */
#include "platform/Panel.h"
#include "platform/frm_Root.h"

#include <QGroupBox>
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
        // The parent is the group box, so a look at the form's direct children alone would miss
        // this panel.
        nested = AddPanel(group, "pnlNested", Qt::yellow);
        // Comes after the panels have their parent and colour, because the flags tested below
        // depend on both.
        FormCreate();
    }
    TPanel* face;
    TPanel* white;
    TPanel* nested;

private:
    static TPanel* AddPanel(QWidget* parent, const char* name, const QColor& color) {
        auto* panel = new TPanel(parent);
        panel->setObjectName(QString::fromLatin1(name));
        panel->Color = color;
        return panel;
    }
};

class TestRootForm : public QObject {
    Q_OBJECT
private slots:
    void onlyColouredPanelsLoseTheParentBackground() {
        TfrmPanels form;
        QVERIFY(form.face->ParentBackground);
        QVERIFY(!form.white->ParentBackground);
        QVERIFY(!form.nested->ParentBackground);
        QCOMPARE(form.white->Color, QColor(Qt::white));
    }

    void baseFormStyle() {
        TfrmRoot form;
        // This is the family asked for, not the font found, so it holds where Tahoma is not
        // installed.
        QCOMPARE(form.font().family(), "Tahoma");
        QCOMPARE(form.font().pixelSize(), 12);
        QCOMPARE(form.windowTitle(), "frmRoot");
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
