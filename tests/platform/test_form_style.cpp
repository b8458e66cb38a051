#include "platform/FormStyle.h"

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QProcess>
#include <QTest>

#include <cstdio>
#include <cstring>

namespace {
const QString Clone = QStringLiteral("/usr/share/wine/fonts/tahoma.ttf");

// The family the font matcher gives the forms' font, regular and bold, one a line.
QByteArray ResolvedFamilies() {
    return (QFontInfo(TahomaFont(12)).family() + QLatin1Char('\n') +
            QFontInfo(TahomaFont(12, true)).family() + QLatin1Char('\n'))
        .toUtf8();
}
} // namespace

class TestFormStyle : public QObject {
    Q_OBJECT
private slots:
    // fonts-wine's clone stands in for Tahoma on a system without it, as before at every size.
    void theCloneStandsInForTahoma_data() {
        QTest::addColumn<int>("pixelHeight");
        QTest::addColumn<bool>("bold");
        QTest::newRow("the forms' 12 pixels") << 12 << false;
        QTest::newRow("12 pixels, bold") << 12 << true;
        QTest::newRow("11 pixels, bold") << 11 << true;
        QTest::newRow("a large 24 pixels") << 24 << false;
    }
    void theCloneStandsInForTahoma() {
        QFETCH(int, pixelHeight);
        QFETCH(bool, bold);
        QVERIFY2(QFile::exists(Clone), "fonts-wine is not installed: run scripts/deps.sh");
        const QFont font = TahomaFont(pixelHeight, bold);
        const QFontInfo resolved(font);
        QCOMPARE(resolved.family(), QStringLiteral("Tahoma"));
        QCOMPARE(resolved.pixelSize(), pixelHeight);
        QCOMPARE(resolved.bold(), bold);
        QCOMPARE(font.family(), QStringLiteral("Tahoma"));
    }

    // Without the clone (hidden in a mount namespace of its own) the forms get what the system's
    // font matcher gives for Tahoma, regular and bold alike, and no error.
    void withoutTheCloneTheSystemsMatch() {
        QProcess child;
        child.start(
            QStringLiteral("unshare"),
            {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
             QStringLiteral("bash"), QStringLiteral("-c"),
             QStringLiteral("mount -t tmpfs none /usr/share/wine/fonts && fc-match -f '%{family[0]}\\n' "
                            "Tahoma && exec \"$0\" --resolved-families"),
             QCoreApplication::applicationFilePath()});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0);
        const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
        QCOMPARE(lines.size(), 4);
        QVERIFY2(!lines[0].isEmpty() && lines[0] != "Tahoma", lines[0].constData());
        QCOMPARE(lines[1], lines[0]);
        QCOMPARE(lines[2], lines[0]);
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--resolved-families") == 0) {
        const QByteArray families = ResolvedFamilies();
        return std::fwrite(families.constData(), 1, std::size_t(families.size()), stdout) ==
                       std::size_t(families.size())
                   ? 0
                   : 1;
    }
    TestFormStyle test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_form_style.moc"
