#include "MainWindowFixture.h"
#include "mainwindow/RichTextPane.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>

// The main window at any size: the described size is the default, the panes share the height
// the window gains, and every button keeps its size beside its pane.
class TestWindowLayout : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TfrmMain> m_form;

    QWidget* Control(const char* name) const { return Find<QWidget>(m_form.get(), name); }
    QRect Place(const char* name) const { return Control(name)->geometry(); }

    // The client size the window takes for a row of layoutAtSize.
    void Resize(const QString& size) {
        if (size == QLatin1String("maximised")) {
            m_form->showMaximized();
            QTRY_VERIFY(m_form->isMaximized());
            QTRY_VERIFY(m_form->width() > 528 && m_form->height() > 545);
        } else if (size == QLatin1String("smaller than the minimum")) {
            m_form->resize(100, 100);
            QTRY_COMPARE(m_form->size(), m_form->minimumSize());
        } else if (size != QLatin1String("described")) {
            const QStringList parts = size.split(QLatin1Char('x'));
            m_form->resize(parts[0].toInt(), parts[1].toInt());
            QTRY_COMPARE(m_form->size(), QSize(parts[0].toInt(), parts[1].toInt()));
        }
    }

    // What holds at every size.
    void VerifyLayout() const {
        const QRect client = m_form->rect();
        const QRect source = Place("E1");
        const QRect result = Place("e2");
        const int wider = client.width() - 528;
        const int taller = client.height() - 545;
        // The panes grow with the window and share the height it gains.
        QCOMPARE(source.width(), 478 + wider);
        QCOMPARE(result.width(), 478 + wider);
        QCOMPARE(source.height() + result.height(), 356 + taller);
        QVERIFY2(qAbs(source.height() - result.height()) <= 1,
                 qPrintable(QStringLiteral("%1 and %2").arg(source.height()).arg(result.height())));
        QCOMPARE(source.topLeft(), QPoint(8, 45));
        // Each column of small buttons stands 5 pixels right of its pane, within the pane's height.
        const auto beside = [](const QRect& button, const QRect& pane) {
            return button.left() == pane.right() + 6 && button.top() >= pane.top() &&
                   button.bottom() <= pane.bottom();
        };
        for (const char* name : {"btnOpen", "btnClear", "btnSave", "btnCopy", "btnPaste"})
            QVERIFY2(beside(Place(name), source), name);
        for (const char* name : {"btnClear2", "btnSave2", "btnCopy2", "btnPaste2", "btnPrint"})
            QVERIFY2(beside(Place(name), result), name);
        const QRect swap = Place("btnSwap");
        QCOMPARE(swap.left(), source.right() + 6);
        QVERIFY(swap.center().y() > source.bottom() && swap.center().y() < result.top());
        for (QToolButton* button : m_form->findChildren<QToolButton*>())
            QCOMPARE(button->size(), QSize(25, 25));
        // The captions of the lower pane stay above it, the direction and the buttons below it.
        for (const char* name : {"labTo", "labToLang"})
            QCOMPARE(Place(name).top(), result.top() - 18);
        QCOMPARE(Place("labToLang").left(), Place("labTo").right() + 5);
        QCOMPARE(Place("rgDirection"), QRect(12, result.bottom() + 8, 475 + wider, 48));
        QCOMPARE(Place("btnHelp"), QRect(13, result.bottom() + 63, 88, 25));
        QCOMPARE(Place("btnTranslate"), QRect(result.right() - 112, result.bottom() + 63, 113, 25));
        QCOMPARE(Place("Bar"), QRect(0, client.bottom() - 21, client.width(), 22));
        QCOMPARE(Place("Label1").right(), client.right() - 14);
        VerifyNoOverlap();
    }

    // No two controls of the window cover each other, and each lies inside the client area.
    void VerifyNoOverlap() const {
        QList<QWidget*> controls;
        for (QWidget* control : m_form->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (control->isVisible())
                controls << control;
        QVERIFY(controls.size() >= 20);
        for (qsizetype i = 0; i < controls.size(); ++i) {
            QVERIFY2(m_form->rect().contains(controls[i]->geometry()), qPrintable(controls[i]->objectName()));
            for (qsizetype j = i + 1; j < controls.size(); ++j)
                QVERIFY2(!controls[i]->geometry().intersects(controls[j]->geometry()),
                         qPrintable(controls[i]->objectName() + " and " + controls[j]->objectName()));
        }
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_form = ShowMainWindow(m_dir->filePath(QStringLiteral("Zarnovel.ini")));
    }
    void cleanup() {
        m_form.reset();
        m_dir.reset();
    }

    void resizableAndMaximisable() {
        QCOMPARE(m_form->size(), QSize(528, 545));
        QVERIFY(m_form->windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(m_form->windowFlags() & Qt::WindowMinimizeButtonHint);
        QCOMPARE(m_form->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        // The panes may give up height down to their columns of buttons, the width stays.
        QCOMPARE(m_form->minimumSize(), QSize(528, 520));
    }

    void layoutAtSize_data() {
        QTest::addColumn<QString>("size");
        QTest::newRow("described") << "described";
        QTest::newRow("maximised") << "maximised";
        QTest::newRow("smaller than the minimum") << "smaller than the minimum";
        QTest::newRow("one pixel taller: the lower pane takes it") << "528x546";
        QTest::newRow("wide and tall") << "900x700";
        QTest::newRow("wide and low") << "780x521";
    }
    void layoutAtSize() {
        QFETCH(QString, size);
        Resize(size);
        VerifyLayout();
    }

    void backToTheDescribedPlaces() {
        m_form->resize(900, 700);
        m_form->resize(528, 545);
        QCOMPARE(Place("E1"), QRect(8, 45, 478, 178));
        QCOMPARE(Place("e2"), QRect(8, 249, 478, 178));
        QCOMPARE(Place("btnSwap"), QRect(491, 225, 25, 25));
        QCOMPARE(Place("btnPrint"), QRect(491, 390, 25, 25));
        QCOMPARE(Place("labTo").topLeft(), QPoint(9, 231));
        QCOMPARE(Place("Label1"), QRect(189, 10, 325, 14));
    }

    // A direction shown after a resize places its label beside its caption at the new height.
    void languageLabelsFollowTheirCaptions() {
        m_form->resize(700, 800);
        QTest::mouseClick(Find<QWidget>(m_form.get(), "rbChnToEng"), Qt::LeftButton);
        QCOMPARE(Find<QLabel>(m_form.get(), "labToLang")->text(), "English");
        QCOMPARE(Place("labToLang").topLeft(), QPoint(Place("labTo").right() + 5, Place("e2").top() - 18));
    }

    // What the window shows after a resize is drawn at the new places.
    void repaintsWhenResized() {
        m_form->resize(800, 590);
        auto* result = Find<RichTextPane>(m_form.get(), "e2");
        const QImage shot = m_form->grab().toImage();
        const QPoint inside = result->geometry().bottomRight() - QPoint(20, 20);
        QCOMPARE(shot.pixelColor(inside), result->palette().color(QPalette::Base));
        const QRect bar = Place("Bar");
        QCOMPARE(shot.pixelColor(bar.center().x(), bar.top() - 2), m_form->palette().color(QPalette::Window));
    }
};

ZN_APPLICATION_TEST_MAIN(TestWindowLayout)
#include "test_window_layout.moc"
