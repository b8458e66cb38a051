#include "MainWindowFixture.h"
#include "mainwindow/RichTextPane.h"

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QWheelEvent>

#include <algorithm>

namespace {
const QString Latin = QStringLiteral("Translate this text into Arabic, please");
const QString Arabic = QStringLiteral("ترجم هذا النص إلى العربية من فضلك");

// The letters of one line of a pane as drawn: the faces used, each letter's ink height, and the
// ink height of the whole line.
struct Ink {
    QStringList faces;
    QList<qreal> heights;
    qreal span = 0;
    QList<int> pixelSizes;

    qreal Median() const { return heights.isEmpty() ? 0 : heights[heights.size() / 2]; }
};

// The ink of each line on its own: a line that wraps adds no height.
Ink InkOf(const QTextBlock& block) {
    Ink ink;
    const QTextLayout* layout = block.layout();
    for (int line = 0; line < layout->lineCount(); ++line) {
        QRectF all;
        for (const QGlyphRun& run : layout->lineAt(line).glyphRuns()) {
            const QRawFont font = run.rawFont();
            ink.faces << font.familyName();
            ink.pixelSizes << qRound(font.pixelSize());
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype i = 0; i < glyphs.size(); ++i) {
                const QRectF box = font.boundingRect(glyphs[i]);
                if (box.height() <= 0)
                    continue; // a blank
                ink.heights << box.height();
                all |= box.translated(positions[i]);
            }
        }
        ink.span = std::max(ink.span, all.height());
    }
    std::sort(ink.heights.begin(), ink.heights.end());
    return ink;
}
} // namespace

// The panes draw Arabic in a face made for it, not smaller than the Latin text beside it, and
// their text size follows Ctrl with the keys or the wheel, for plain text and HTML alike.
class TestPaneFont : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TfrmMain> m_form;
    RichTextPane* m_source = nullptr;

    // The blocks of the pane, laid out.
    QList<QTextBlock> Blocks() const {
        QList<QTextBlock> blocks;
        for (QTextBlock block = m_source->document()->begin(); block.isValid(); block = block.next()) {
            m_source->document()->documentLayout()->blockBoundingRect(block);
            blocks << block;
        }
        return blocks;
    }

    void Wheel(int angle, Qt::KeyboardModifiers keys) {
        QWidget* viewport = m_source->viewport();
        const QPointF at(20, 20);
        QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, keys,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_form = ShowMainWindow(m_dir->filePath(QStringLiteral("Zarnovel.ini")));
        m_source = Find<RichTextPane>(m_form.get(), "E1");
    }
    void cleanup() {
        m_form.reset();
        m_dir.reset();
    }

    void arabicNotSmallerThanLatin_data() {
        QTest::addColumn<int>("pixels");
        QTest::newRow("described size") << 14;
        QTest::newRow("larger") << 20;
        QTest::newRow("large") << 28;
    }
    void arabicNotSmallerThanLatin() {
        QFETCH(int, pixels);
        m_form->resize(800, 545); // each sentence on one line
        m_form->SetTextSize(pixels);
        QVERIFY(m_source->SetBodyText(Latin + QStringLiteral("\r\n") + Arabic));
        const QList<QTextBlock> blocks = Blocks();
        QCOMPARE(blocks.size(), 2);
        const Ink latin = InkOf(blocks[0]);
        const Ink arabic = InkOf(blocks[1]);
        // Noto Naskh Arabic where the desktop has it, else DejaVu Sans.
        const bool naskh = QFontDatabase::families().contains(QStringLiteral("Noto Naskh Arabic"));
        const QString face = naskh ? QStringLiteral("Noto Naskh Arabic") : QStringLiteral("DejaVu Sans");
        QCOMPARE(QSet<QString>(arabic.faces.begin(), arabic.faces.end()), QSet<QString>{face});
        // The Latin letters stay in the face the style sheet names (Arial or its stand-in).
        QFont named(QStringLiteral("Arial"));
        QVERIFY(QFontInfo(named).family().startsWith(latin.faces.constFirst()));
        QCOMPARE(latin.pixelSizes.constFirst(), pixels);
        QCOMPARE(arabic.pixelSizes.constFirst(), pixels);
        // The typical letter and the whole line of Arabic stand at least as tall as the Latin.
        QVERIFY2(arabic.Median() >= latin.Median(),
                 qPrintable(QStringLiteral("%1 < %2").arg(arabic.Median()).arg(latin.Median())));
        QVERIFY2(arabic.span >= latin.span,
                 qPrintable(QStringLiteral("%1 < %2").arg(arabic.span).arg(latin.span)));
    }

    // HTML takes the pane's text size and Arabic face for the text that the style sheet sized;
    // a size of its own stays.
    void htmlFollowsTheTextSize_data() {
        QTest::addColumn<bool>("fromFile");
        QTest::newRow("set as source") << false;
        QTest::newRow("opened HTML file") << true;
    }
    void htmlFollowsTheTextSize() {
        QFETCH(bool, fromFile);
        const QString html =
            QStringLiteral("<p>plain</p><p><span style=\"font-size:30px\">big</span></p><p>عربي</p>");
        if (fromFile) {
            const QString path = m_dir->filePath(QStringLiteral("page.html"));
            QVERIFY(WriteFile(path, html.toUtf8()));
            QSignalSpy loaded(m_source, &RichTextPane::loadFinished);
            QVERIFY(m_source->LoadFromFile(path));
            QVERIFY(loaded.wait(5000));
        } else {
            QVERIFY(m_source->SetSource(html));
        }
        QVERIFY(!m_source->document()->isUndoAvailable());
        m_form->SetTextSize(20);
        QList<QTextBlock> blocks = Blocks();
        QCOMPARE(blocks.size(), 3);
        QCOMPARE(InkOf(blocks[0]).pixelSizes, QList<int>{20});
        QCOMPARE(InkOf(blocks[1]).pixelSizes, QList<int>{30});
        QCOMPARE(InkOf(blocks[2]).pixelSizes, QList<int>{20});
        QVERIFY(InkOf(blocks[2]).faces.constFirst() == QStringLiteral("Noto Naskh Arabic") ||
                InkOf(blocks[2]).faces.constFirst() == QStringLiteral("DejaVu Sans"));
        // Text typed into it later takes the same size.
        QTextCursor cursor(blocks[0]);
        cursor.movePosition(QTextCursor::EndOfBlock);
        m_source->setTextCursor(cursor);
        QTest::keyClicks(m_source, QStringLiteral(" typed"));
        const QList<int> sizes = InkOf(Blocks()[0]).pixelSizes;
        QCOMPARE(QSet<int>(sizes.begin(), sizes.end()), QSet<int>{20});
    }

    void ctrlWheelChangesTheTextSize_data() {
        QTest::addColumn<QList<int>>("angles");
        QTest::addColumn<int>("textSize");
        QTest::newRow("one notch up") << QList<int>{120} << 15;
        QTest::newRow("two notches down") << QList<int>{-240} << 12;
        QTest::newRow("touchpad: half notches add up") << QList<int>{60, 30, 30} << 15;
        QTest::newRow("touchpad: less than a notch") << QList<int>{60} << 14;
        QTest::newRow("up and back") << QList<int>{120, -120} << 14;
        QTest::newRow("far down stops at the smallest") << QList<int>{-120 * 20} << 8;
    }
    void ctrlWheelChangesTheTextSize() {
        QFETCH(QList<int>, angles);
        QFETCH(int, textSize);
        for (const int angle : angles)
            Wheel(angle, Qt::ControlModifier);
        QCOMPARE(m_form->TextSize(), textSize);
        QCOMPARE(Find<RichTextPane>(m_form.get(), "e2")->font().pixelSize(), textSize);
        QCOMPARE(m_source->font().pixelSize(), textSize);
    }

    void wheelWithoutCtrlScrolls() {
        QVERIFY(m_source->SetBodyText(QStringLiteral("line\r\n").repeated(200)));
        QCoreApplication::processEvents();
        Wheel(-120, Qt::NoModifier);
        QVERIFY(m_source->verticalScrollBar()->value() > 0);
        QCOMPARE(m_form->TextSize(), 14);
    }

    void textSizeStaysInItsRange_data() {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("textSize");
        QTest::newRow("huge") << 500 << 72;
        QTest::newRow("tiny") << 1 << 8;
        QTest::newRow("negative") << -3 << 8;
        QTest::newRow("in range") << 30 << 30;
    }
    void textSizeStaysInItsRange() {
        QFETCH(int, asked);
        QFETCH(int, textSize);
        m_form->SetTextSize(asked);
        QCOMPARE(m_form->TextSize(), textSize);
        QCOMPARE(m_source->font().pixelSize(), textSize);
    }
};

ZN_APPLICATION_TEST_MAIN(TestPaneFont)
#include "test_pane_font.moc"
