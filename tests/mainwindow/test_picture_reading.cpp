#include "MainWindowFixture.h"
#include "mainwindow/PictureCommand.h"
#include "mainwindow/RichTextPane.h"
#include "support/RenderedText.h"
#include "support/StandInService.h"

#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QToolButton>
#include <QUrl>

namespace {

// Each line is both drawn and expected, so a single misread character fails a comparison.
const QString ArabicLine = QStringLiteral("يرجى إبقاء هذا الباب مغلقا في كل الأوقات");
const QString EnglishLine = QStringLiteral("Please keep this door closed at all times.");

QImage arabicPicture() {
    return RenderText({ArabicLine, QStringLiteral("Noto Naskh Arabic"), 18, false});
}

QImage englishPicture() {
    return RenderText({EnglishLine, QStringLiteral("DejaVu Sans"), 16, false});
}

} // namespace

// A picture into the source pane: pasted, dropped or opened, read by the recognition module,
// and translated at once unless the options say to wait.
class TestPictureReading : public QObject {
    Q_OBJECT

private:
    // Members are destroyed in reverse order, so the window would go before the service and the
    // folder it uses, just as cleanup does it by hand.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<StandInService> m_service;
    std::unique_ptr<TfrmMain> m_form;
    // Both pointers are borrowed from the window: Start sets them, and they are good only until
    // cleanup resets m_form.
    RichTextPane* m_source = nullptr;
    PictureCommand* m_pictures = nullptr;

    QString Path(const QString& name) const { return m_dir->filePath(name); }

    void Start(bool translateAtOnce = true) {
        QVERIFY(WriteFile(Path(QStringLiteral("Zarnovel.ini")),
                          QStringLiteral("[General]\nDirection=0\nDirectionFromText=1\n[Service]\n"
                                         "WebAddress=http://translate.google.com\n[Connection]\nNoProxy=0\n"
                                         "Address=127.0.0.1\nPort=%1\n[Recognition]\nTranslateAtOnce=%2\n")
                              .arg(m_service->port())
                              .arg(translateAtOnce ? 1 : 0)
                              .toUtf8()));
        m_form = ShowMainWindow(Path(QStringLiteral("Zarnovel.ini")));
        // Keyboard focus needs an active window; without one, setFocus on a pane would not give it
        // the focus.
        QApplication::setActiveWindow(m_form.get());
        m_source = Find<RichTextPane>(m_form.get(), "E1");
        m_pictures = m_form->findChild<PictureCommand*>();
        QVERIFY(m_pictures);
    }

    // Waits for the reading that the last step started.
    bool Read(QSignalSpy& finished) { return finished.count() > 0 || finished.wait(20000); }

    // The picture has to be on the clipboard before the key press, which goes through the pane's
    // own handling instead of calling the command directly.
    void PasteIntoSource(const QImage& picture) {
        QApplication::clipboard()->setImage(picture);
        m_source->setFocus();
        QTest::keyClick(m_source, Qt::Key_V, Qt::ControlModifier);
    }

    // Takes the first label in the pane that is visible and has text. With no note shown the
    // result is empty, so a comparison with an expected note fails.
    QString Note() const {
        for (QLabel* label : m_source->findChildren<QLabel*>())
            if (label->isVisible() && !label->text().isEmpty())
                return label->text();
        return {};
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_service = std::make_unique<StandInService>();
    }
    void cleanup() {
        m_form.reset();
        m_service.reset();
        m_dir.reset();
        // Cleared after every test, since the environment belongs to the process and a folder set
        // by one test would otherwise reach the next.
        qunsetenv("TESSDATA_PREFIX");
    }

    // Ctrl+V of a picture: its text replaces the draft as one edit, is translated at once, and
    // Ctrl+Z brings the draft back.
    void pastedPictureIsReadAndTranslated() {
        Start();
        // Queued before the paste, because the translation follows the reading with no further
        // step from the test.
        m_service->enqueueTranslation(QStringLiteral("Please keep this door closed"));
        m_source->SetBodyText(QStringLiteral("my draft"));
        QSignalSpy finished(m_pictures, &PictureCommand::finished);
        PasteIntoSource(arabicPicture());
        QVERIFY(Read(finished));
        QCOMPARE(m_source->GetBodyText(), ArabicLine);
        QCOMPARE(m_source->document()->firstBlock().textDirection(), Qt::RightToLeft);
        QTRY_COMPARE(m_service->requests().size(), 1);
        // The settings store Direction=0, yet the request goes from Arabic to English: with
        // DirectionFromText=1 the letters that were read decide.
        QVERIFY2(m_service->requests().first().contains("&sl=ar&tl=en"), m_service->requests().first());
        QTRY_COMPARE(Find<RichTextPane>(m_form.get(), "e2")->GetBodyText(), "Please keep this door closed");
        m_source->setFocus();
        QTest::keyClick(m_source, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(m_source->GetBodyText(), QStringLiteral("my draft"));
    }

    void waitsWhenTheOptionsSaySo() {
        Start(false);
        QSignalSpy finished(m_pictures, &PictureCommand::finished);
        PasteIntoSource(englishPicture());
        QVERIFY(Read(finished));
        QCOMPARE(m_source->GetBodyText(), EnglishLine);
        // A count of zero holds from the start, so an unwanted request gets 200 ms to arrive
        // before the check means anything.
        QTest::qWait(200);
        QCOMPARE(m_service->requests().size(), 0);
    }

    // Each paragraph takes its direction from its own letters.
    void eachParagraphHasItsDirection() {
        Start(false);
        const QImage english = englishPicture();
        const QImage arabic = arabicPicture();
        // Room for both lines with a gap of 80 between them. Pictures of 300x40 and 260x50 give a
        // canvas of 340x170, with the Arabic one at x 80 and y 120, against the right and bottom
        // edges.
        QImage both(std::max(english.width(), arabic.width()) + 40, english.height() + arabic.height() + 80,
                    QImage::Format_RGB32);
        both.fill(QColor(250, 250, 248));
        {
            // The inner block ends the painter, and with it the drawing, before the image is put
            // on the clipboard.
            QPainter painter(&both);
            painter.drawImage(0, 0, english);
            painter.drawImage(both.width() - arabic.width(), english.height() + 80, arabic);
        }
        QSignalSpy finished(m_pictures, &PictureCommand::finished);
        PasteIntoSource(both);
        QVERIFY(Read(finished));
        QTextBlock block = m_source->document()->firstBlock();
        QCOMPARE(block.text(), EnglishLine);
        QCOMPARE(block.textDirection(), Qt::LeftToRight);
        // Goes on to the first paragraph with right-to-left text, so extra paragraphs between the
        // two lines do no harm. If there is none, the block becomes invalid and the next check
        // prints the whole body.
        while (block.isValid() && !block.text().isRightToLeft())
            block = block.next();
        QVERIFY2(block.isValid(), qPrintable(m_source->GetBodyText()));
        QCOMPARE(block.text(), ArabicLine);
        QCOMPARE(block.textDirection(), Qt::RightToLeft);
    }

    void droppedPictureFileIsRead() {
        Start(false);
        const QString file = Path(QStringLiteral("sign.webp"));
        QVERIFY(englishPicture().save(file, "WEBP", 100));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        QSignalSpy finished(m_pictures, &PictureCommand::finished);
        // A scroll area receives drags on its viewport, so both events are sent there and not to
        // the pane itself.
        const QPoint at = m_source->viewport()->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_source->viewport(), &enter);
        // A real drop follows only an accepted enter, so acceptance is part of what is tested.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_source->viewport(), &drop);
        QVERIFY(Read(finished));
        QCOMPARE(m_source->GetBodyText(), EnglishLine);
    }

    void openedPictureIsRead_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("PNG") << "sign.png" << QByteArray("PNG");
        QTest::newRow("JPEG") << "sign.jpg" << QByteArray("JPEG");
        QTest::newRow("BMP") << "sign.bmp" << QByteArray("BMP");
        QTest::newRow("TIFF") << "sign.tif" << QByteArray("TIFF");
    }
    void openedPictureIsRead() {
        QFETCH(QString, name);
        QFETCH(QByteArray, format);
        Start(false);
        // The quality matters for the JPEG row, whose compression loses detail.
        QVERIFY(arabicPicture().save(Path(name), format.constData(), 95));
        QStringList filters;
        // Stands in for the user: it notes the filters the dialog offers and answers with the
        // saved file's path.
        m_form->setOpenDialog([&](QFileDialog& dialog) {
            filters = dialog.nameFilters();
            return Path(name);
        });
        QSignalSpy finished(m_pictures, &PictureCommand::finished);
        QTest::mouseClick(Find<QToolButton>(m_form.get(), "btnOpen"), Qt::LeftButton);
        QVERIFY(Read(finished));
        QCOMPARE(m_source->GetBodyText(), ArabicLine);
        QVERIFY2(filters.last().contains(QStringLiteral("*.webp")), qPrintable(filters.join(';')));
    }

    void pictureWithoutTextLeavesThePane() {
        // Translating at once stays on, so the missing request below comes from the empty reading
        // and not from the option.
        Start();
        m_source->SetBodyText(QStringLiteral("my draft"));
        QImage blank(400, 120, QImage::Format_RGB32);
        blank.fill(Qt::white);
        QSignalSpy finished(m_pictures, &PictureCommand::finished);
        PasteIntoSource(blank);
        QVERIFY(Read(finished));
        QCOMPARE(m_source->GetBodyText(), QStringLiteral("my draft"));
        QCOMPARE(Note(), QString::fromLatin1(PictureCommand::NoTextText));
        QCOMPARE(m_service->requests().size(), 0);
    }

    void escapeStopsTheReading() {
        Start();
        m_source->SetBodyText(QStringLiteral("my draft"));
        QStringList lines;
        // Sixty lines keep the recognition busy long enough for Escape to meet a reading that
        // still runs.
        for (int i = 0; i < 60; ++i)
            lines << EnglishLine;
        QSignalSpy finished(m_pictures, &PictureCommand::finished);
        PasteIntoSource(RenderText({lines.join('\n'), QStringLiteral("DejaVu Sans"), 14, false}));
        QVERIFY(m_pictures->IsReading());
        QTest::qWait(100);
        QTest::keyClick(m_form.get(), Qt::Key_Escape);
        // A stopped reading has to emit finished as well, or this would wait its full 20 seconds
        // and fail.
        QVERIFY(Read(finished));
        QCOMPARE(m_source->GetBodyText(), QStringLiteral("my draft"));
        QCOMPARE(Note(), QString::fromLatin1(PictureCommand::StoppedText));
        // Escape must be used up by the reading and not close the window too.
        QVERIFY(m_form->isVisible());
    }

    void missingLanguageDataDisablesTheCommand() {
        QTemporaryDir empty;
        // Set before Start, so the window already meets a folder without language data.
        qputenv("TESSDATA_PREFIX", QFile::encodeName(empty.path()));
        Start();
        m_source->SetBodyText(QStringLiteral("my draft"));
        PasteIntoSource(englishPicture());
        // Nothing is awaited here: no reading starts, and the reason and the note must be there
        // when the key press returns.
        QVERIFY2(m_pictures->Reason().contains(QStringLiteral("(Debian package tesseract-ocr-ara)")),
                 qPrintable(m_pictures->Reason()));
        QCOMPARE(Note(), m_pictures->Reason());
        QCOMPARE(m_source->GetBodyText(), QStringLiteral("my draft"));
    }

    // Offscreen there is no screen to pick from: the note says what to do instead.
    void screenWithoutAPickerIsTold() {
        Start();
        m_source->SetBodyText(QStringLiteral("my draft"));
        auto* button = Find<QPushButton>(m_form.get(), "btnReadScreen");
        QCOMPARE(button->text(), QString::fromLatin1(PictureCommand::ReadScreenText));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(Note(), QString::fromLatin1(PictureCommand::NoScreenAreaText));
        QCOMPARE(m_source->GetBodyText(), QStringLiteral("my draft"));
        QVERIFY(m_form->isVisible());
    }

    void missingModuleIsTold() {
        QTemporaryDir empty;
        const QByteArray built = qgetenv("ZN_MODULE_DIR");
        qputenv("ZN_MODULE_DIR", QFile::encodeName(empty.path()));
        Start();
        // Put back right after Start, so the module must be found missing while the window is
        // built; a later lookup would find it and fail the test.
        qputenv("ZN_MODULE_DIR", built);
        m_source->SetBodyText(QStringLiteral("my draft"));
        PasteIntoSource(englishPicture());
        QCOMPARE(m_pictures->Reason(),
                 QStringLiteral("The text recognition is not installed (Debian package zarnovel)"));
        QCOMPARE(Note(), m_pictures->Reason());
        QCOMPARE(m_source->GetBodyText(), QStringLiteral("my draft"));
    }
};

ZN_APPLICATION_TEST_MAIN(TestPictureReading)
#include "test_picture_reading.moc"
