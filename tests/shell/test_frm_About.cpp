/*
 * Checks the About dialog's texts, layout, fonts, focus and ways of closing. Each test builds its
 * own TfrmAbout and finds the controls by object name, so those names are part of what the tests
 * fix. Tests of geometry and focus show the box without blocking; the closing test runs exec() and
 * lets a callback prepared beforehand act as the user.
 */
#include "shell/frm_About.h"
#include "support/ModalAnswer.h"

#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {
enum class WayOut { ClickOk, EnterOnOk, Escape, CloseBox };

// The name is matched exactly, at any depth below the box; the result is null if no label has it.
QLabel* Label(const TfrmAbout& box, const char* name) {
    return box.findChild<QLabel*>(name);
}
} // namespace

class TestFrmAbout : public QObject {
    Q_OBJECT
private slots:
    void identityAndTexts() {
        TfrmAbout box;
        QCOMPARE(box.metaObject()->className(), "TfrmAbout");
        QCOMPARE(box.objectName(), QStringLiteral("frmAbout"));
        QCOMPARE(box.windowTitle(), QStringLiteral("About"));
        QCOMPARE(Label(box, "labProduct")->text(), QStringLiteral("Zarnovel"));
        QCOMPARE(Label(box, "labVer")->text(), QStringLiteral("Ver 2.3.0"));
        QCOMPARE(box.findChild<QPushButton*>("btnOk")->text(), QStringLiteral("OK"));
        QVERIFY(box.findChild<QGroupBox*>("GroupBox1")->title().isEmpty());
    }

    void copyrightEndsItsSpanWithThisYear() {
        TfrmAbout box;
        const QString copy = Label(box, "labCopy")->text();
        // A remaining percent sign would mean that a placeholder was not filled in.
        QVERIFY2(!copy.contains(QLatin1Char('%')), qPrintable(copy));
        const QRegularExpression years(QStringLiteral("\\b\\d{4}\\b"));
        QString lastYear;
        // Each match overwrites the one before, so in a span of two years the second is kept.
        for (const auto& match : years.globalMatch(copy))
            lastYear = match.captured();
        QCOMPARE(lastYear, QString::number(QDate::currentDate().year()));
    }

    // The marker cannot be mistaken for ordinary text, so counting it shows how often the argument
    // was inserted: zero would lose the year, two would repeat it.
    void copyrightFormatHasOnePlaceholder() {
        QCOMPARE(TfrmAbout::CopyrightText(QStringLiteral("@@@@")).count(QStringLiteral("@@@@")), 1);
    }

    // Positions are relative to the parent, so the labels count from the group box. That box ends
    // at 8 + 145 = 153, above the button's top at 159, and the button ends at 184 within the
    // form's height of 192.
    void controlGeometry_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parentName");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("btnOk") << "btnOk"
                               << "frmAbout" << QRect(145, 159, 75, 25);
        QTest::newRow("GroupBox1") << "GroupBox1"
                                   << "frmAbout" << QRect(8, 8, 350, 145);
        QTest::newRow("labProduct") << "labProduct"
                                    << "GroupBox1" << QRect(6, 25, 339, 21);
        QTest::newRow("labVer") << "labVer"
                                << "GroupBox1" << QRect(9, 64, 332, 14);
        QTest::newRow("labCopy") << "labCopy"
                                 << "GroupBox1" << QRect(5, 116, 340, 14);
    }

    void controlGeometry() {
        QFETCH(QString, name);
        QFETCH(QString, parentName);
        QFETCH(QRect, geometry);
        TfrmAbout box;
        box.show();
        auto* control = box.findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->parentWidget()->objectName(), parentName);
        QCOMPARE(control->geometry(), geometry);
    }

    void fixedSizeCentredOnScreen() {
        TfrmAbout box;
        box.show();
        QCOMPARE(box.size(), QSize(367, 192));
        // Equal minimum and maximum sizes are what keep the user from resizing the window.
        QCOMPARE(box.minimumSize(), box.maximumSize());
        // The available area leaves out space reserved by the desktop, such as a task bar, so this
        // can differ from the middle of the whole screen.
        const QPoint screenCentre = box.screen()->availableGeometry().center();
        // Window frames (if the platform draws any) may shift the client area by a few pixels.
        const QPoint offCentre = box.geometry().center() - screenCentre;
        QVERIFY2(qAbs(offCentre.x()) <= 4 && qAbs(offCentre.y()) <= 4,
                 qPrintable(QStringLiteral("%1,%2").arg(offCentre.x()).arg(offCentre.y())));
    }

    void fonts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<bool>("bold");
        QTest::newRow("form") << "frmAbout" << 12 << false;
        QTest::newRow("labProduct") << "labProduct" << 16 << true;
        QTest::newRow("labVer") << "labVer" << 12 << true;
        QTest::newRow("labCopy") << "labCopy" << 12 << false;
        QTest::newRow("btnOk") << "btnOk" << 12 << false;
    }

    void fonts() {
        QFETCH(QString, name);
        TfrmAbout box;
        // findChild searches below the box and never returns the box itself, so the form's own row
        // needs this branch.
        const QWidget* widget = name == box.objectName() ? &box : box.findChild<QWidget*>(name);
        // QFont::family gives the requested name, so this holds even where another font is
        // substituted.
        QCOMPARE(widget->font().family(), QStringLiteral("Tahoma"));
        // pixelSize is -1 for a font sized in points, so the sizes have to be set in pixels.
        QTEST(widget->font().pixelSize(), "pixelSize");
        QTEST(widget->font().bold(), "bold");
    }

    // The labels have fixed sizes: their texts must fit whatever font stands in for Tahoma.
    void labelsAreCentredAndTheirTextsFit_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("labProduct") << "labProduct";
        QTest::newRow("labVer") << "labVer";
        QTest::newRow("labCopy") << "labCopy";
    }

    void labelsAreCentredAndTheirTextsFit() {
        QFETCH(QString, name);
        TfrmAbout box;
        const QLabel* label = box.findChild<QLabel*>(name);
        QVERIFY(label->alignment() & Qt::AlignHCenter);
        const QFontMetrics metrics(label->font());
        QVERIFY2(metrics.horizontalAdvance(label->text()) <= label->width(), qPrintable(label->text()));
        // Two pixels of excess are tolerated: a label 14 high accepts a font height of up to 16.
        QVERIFY(metrics.height() <= label->height() + 2);
    }

    void okTakesTheFocusFirst() {
        TfrmAbout box;
        box.show();
        box.activateWindow();
        // Without an active window QApplication::focusWidget() is null, so the wait must come
        // before the focus check.
        QVERIFY(QTest::qWaitForWindowActive(&box));
        auto* ok = box.findChild<QPushButton*>("btnOk");
        QCOMPARE(QApplication::focusWidget(), ok);
        QVERIFY(ok->isDefault());
    }

    // Escape counts as accepting, unlike the usual QDialog behaviour of rejecting; the window's
    // close box still rejects.
    void waysOut_data() {
        QTest::addColumn<WayOut>("way");
        QTest::addColumn<int>("result");
        QTest::newRow("click OK") << WayOut::ClickOk << int(QDialog::Accepted);
        QTest::newRow("Enter on OK") << WayOut::EnterOnOk << int(QDialog::Accepted);
        QTest::newRow("Escape presses OK") << WayOut::Escape << int(QDialog::Accepted);
        QTest::newRow("close box") << WayOut::CloseBox << int(QDialog::Rejected);
    }

    void waysOut() {
        QFETCH(WayOut, way);
        TfrmAbout box;
        // Must be set up before exec(), which blocks until the dialog closes.
        OnNextModal<TfrmAbout>([way](TfrmAbout* shown) {
            auto* ok = shown->findChild<QPushButton*>("btnOk");
            switch (way) {
            case WayOut::ClickOk:
                return QTest::mouseClick(ok, Qt::LeftButton);
            case WayOut::EnterOnOk:
                return QTest::keyClick(ok, Qt::Key_Return);
            case WayOut::Escape:
                // The key goes to the dialog, not to the button, so the dialog's own handling of
                // Escape is tested.
                return QTest::keyClick(shown, Qt::Key_Escape);
            case WayOut::CloseBox:
                shown->close();
            }
        });
        // The dialog runs inside this macro, and its return value is compared with the row's
        // result column.
        QTEST(box.exec(), "result");
        QVERIFY(!box.isVisible());
    }
};

QTEST_MAIN(TestFrmAbout)
#include "test_frm_About.moc"
