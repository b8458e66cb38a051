#include "support/RenderedText.h"
#include "support/StandInService.h"
#include "support/TestFiles.h"
#include "translation/ServiceRequest.h"

#include <QDataStream>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Both lines have to come back from recognition letter for letter, so a change of wording, font or
// size can make printsTheText fail.
const QString EnglishLine = QStringLiteral("Please keep this door closed at all times.");
const QString ArabicLine = QStringLiteral("يرجى إبقاء هذا الباب مغلقا في كل الأوقات");

// The 54 bytes that open a 24-bit BMP of `width` by `height`, and no pixels after them.
QByteArray bmpHeaderOnly(qint32 width, qint32 height) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // BMP fields are little-endian, while QDataStream writes big-endian unless told otherwise.
    out.setByteOrder(QDataStream::LittleEndian);
    // Three bytes a pixel: 12000 by 9000 gives 324,000,000, which fits in 32 bits. BMP rows are
    // padded to a multiple of four bytes; a row of 12000 pixels takes 36,000 and needs none, but
    // for a width that is not a multiple of four this size would be too small.
    const quint32 pixels = quint32(width) * 3 * quint32(height);
    // Written raw, since the stream's << for a C string would put a length before the two letters.
    out.writeRawData("BM", 2);
    // With the two letters, these make the 14-byte file header: the size of the whole file, a
    // reserved field, and the offset where the pixels begin.
    out << quint32(54 + pixels) << quint32(0) << quint32(54);
    // The 40-byte information header completes the 54: its own size, width, height, one plane, 24
    // bits a pixel, no compression, the size of the pixels, the resolution in pixels per metre,
    // and no palette.
    out << quint32(40) << width << height << quint16(1) << quint16(24) << quint32(0) << pixels << qint32(2835)
        << qint32(2835) << quint32(0) << quint32(0);
    return bytes;
}

} // namespace

// `zarnovel --read-image`: the built program in a folder of its own, on pictures drawn here,
// with no display; -t translates through the stand-in service.
class TestCliReadImage : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<StandInService> m_service;
    // Output of the last Run that finished in time; a Run that times out leaves the earlier values
    // here.
    QByteArray m_out;
    QByteArray m_err;

    QString path(const QString& name) const { return m_dir->filePath(name); }

    // `languages` is written as it stands, "both" or "en" in these tests. DirectionFromText=1 lets
    // the recognised text decide the direction, over the Direction=0 beside it.
    void WriteSettings(const QString& languages) {
        QVERIFY(WriteFile(
            path(QStringLiteral("Zarnovel.ini")),
            QStringLiteral("[General]\nDirection=0\nDirectionFromText=1\n[Service]\nWebAddress=http://"
                           "translate.google.com\n[Connection]\nNoProxy=0\nAddress=127.0.0.1\nPort=%1\n"
                           "[Recognition]\nLanguages=%2\n")
                .arg(m_service->port())
                .arg(languages)
                .toUtf8()));
    }

    // Returns the exit status, or -1 when the child crashed or took longer than 30 seconds, so
    // that neither can pass for a real status.
    int Run(const QStringList& arguments, const QProcessEnvironment& extra = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        // Inserted last, so a caller's variables win over inherited ones of the same name.
        environment.insert(extra);
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(path(QStringLiteral("zarnovel")), arguments);
        if (!process.waitForFinished(30000)) {
            process.kill();
            // Waits for the killed child to be gone before the QProcess is destroyed at the
            // return.
            process.waitForFinished();
            return -1;
        }
        m_out = process.readAllStandardOutput();
        m_err = process.readAllStandardError();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // Saves under `name`, whose ending sets the picture's format, and returns the full path. An
    // empty string means that saving failed, so callers test for it first.
    QString Picture(const QString& text, const QString& font, const QString& name) {
        const QString file = path(name);
        if (!RenderText({text, font, 18, false}).save(file))
            return {};
        return file;
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_service = std::make_unique<StandInService>();
        QVERIFY(CopyPrograms(QStringLiteral(ZN_PROGRAM), m_dir->path(), {"zarnovel", "zarnovel-cli"}));
        WriteSettings(QStringLiteral("both"));
    }
    void cleanup() {
        m_service.reset();
        m_dir.reset();
    }

    void printsTheText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("font");
        QTest::addColumn<QString>("name");
        QTest::newRow("English PNG") << EnglishLine << "DejaVu Sans"
                                     << "sign.png";
        QTest::newRow("Arabic JPEG") << ArabicLine << "Noto Naskh Arabic"
                                     << "sign.jpg";
    }
    void printsTheText() {
        QFETCH(QString, text);
        QFETCH(QString, font);
        QFETCH(QString, name);
        const QString file = Picture(text, font, name);
        QVERIFY(!file.isEmpty());
        QCOMPARE(Run({QStringLiteral("--read-image"), file}), 0);
        QCOMPARE(QString::fromUtf8(m_out), text + QLatin1Char('\n'));
        QCOMPARE(m_err, QByteArray());
        // Without -t the text is printed as recognised and the service must not be contacted.
        QVERIFY(m_service->requests().isEmpty());
    }

    void translatesTheText() {
        const QString file =
            Picture(ArabicLine, QStringLiteral("Noto Naskh Arabic"), QStringLiteral("sign.png"));
        m_service->enqueueTranslation(QStringLiteral("Please keep this door closed"));
        QCOMPARE(Run({QStringLiteral("--read-image"), file, QStringLiteral("-t")}), 0);
        QCOMPARE(m_out, QByteArray("Please keep this door closed\n"));
        QCOMPARE(m_service->requests().size(), 1);
        const QByteArray request = m_service->requests().first();
        // Arabic text is sent from ar to en although the settings say Direction=0, the direction
        // from English: the text decided.
        QVERIFY2(request.contains("&text=" + FormEncode(ArabicLine) + "&sl=ar&tl=en"), request.constData());
    }

    // Empty `bytes` means that no file is written from the row: missing.png then stays absent,
    // while sign.png and blank.png are drawn by the test itself. `more` follows the picture's path
    // on the command line.
    void failsWithItsStatus_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("more");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("a text file") << "letter.png" << QByteArray("Dear reader,\n") << QStringList() << 2
                                     << "is not a picture";
        QTest::newRow("no such file") << "missing.png" << QByteArray() << QStringList() << 2 << "cannot read";
        // 12000 by 9000 is 108 million pixels, over the limit of 100 million. The file ends after
        // its header, so the message has to come from the size stated there.
        QTest::newRow("over 100 megapixels") << "huge.bmp" << bmpHeaderOnly(12000, 9000) << QStringList() << 2
                                             << "more than 100 million pixels";
        QTest::newRow("with a text") << "sign.png" << QByteArray() << QStringList{"Hello"} << 2
                                     << "from the picture alone";
        QTest::newRow("with --define")
            << "sign.png" << QByteArray() << QStringList{"--define", "house"} << 2 << "do not go together";
        // Status 1 and not 2: the picture and the arguments are valid, there is just nothing to
        // read in it.
        QTest::newRow("no text in it")
            << "blank.png" << QByteArray() << QStringList() << 1 << "no text was found";
    }
    void failsWithItsStatus() {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, more);
        QFETCH(int, status);
        QFETCH(QString, message);
        if (!bytes.isEmpty())
            QVERIFY(WriteFile(path(file), bytes));
        if (file == QLatin1String("sign.png"))
            QVERIFY(!Picture(EnglishLine, QStringLiteral("DejaVu Sans"), file).isEmpty());
        if (file == QLatin1String("blank.png")) {
            QImage blank(300, 80, QImage::Format_RGB32);
            blank.fill(Qt::white);
            QVERIFY(blank.save(path(file)));
        }
        QCOMPARE(Run(QStringList{QStringLiteral("--read-image"), path(file)} + more), status);
        QVERIFY2(QString::fromUtf8(m_err).contains(message), m_err.constData());
        // Whatever goes wrong, standard output stays empty, so a script never takes an error for
        // recognised text.
        QCOMPARE(m_out, QByteArray());
    }

    void namesTheMissingLanguageData() {
        const QString file = Picture(EnglishLine, QStringLiteral("DejaVu Sans"), QStringLiteral("sign.png"));
        QTemporaryDir empty;
        QProcessEnvironment environment;
        // Tesseract looks for its language data in this folder, and an empty one acts like a
        // machine where none is installed.
        environment.insert(QStringLiteral("TESSDATA_PREFIX"), empty.path());
        QCOMPARE(Run({QStringLiteral("--read-image"), file}, environment), 127);
        QVERIFY2(m_err.contains("Debian package tesseract-ocr-ara"), m_err.constData());
        // With "both", from init, the Arabic package must be named; with English alone it must be
        // the English one, in the same empty folder.
        WriteSettings(QStringLiteral("en"));
        QCOMPARE(Run({QStringLiteral("--read-image"), file}, environment), 127);
        QVERIFY2(m_err.contains("Debian package tesseract-ocr-eng"), m_err.constData());
    }
};

// Drawing text with fonts needs a QGuiApplication in the test itself, so the guiless main would
// not do; the child still gets no display, as Run removes the variables.
QTEST_MAIN(TestCliReadImage)
#include "test_cli_read_image.moc"
