#include "support/StandInService.h"
#include "translation/HttpClient.h"
#include "translation/Translation.h"

#include <QProcess>
#include <QtTest>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr char ChildOption[] = "--translate-under-memory-limit";

constexpr char AnswerHead[] = R"({"sentences":[{"trans":")";
constexpr char AnswerTail[] = R"("}]})";

qsizetype wordsIn(const QByteArray& word, qsizetype size) {
    return (size - qsizetype(sizeof AnswerHead + sizeof AnswerTail - 2)) / word.size();
}

// An answer of the service's shape whose text is `word` again and again, `size` bytes in all.
QByteArray largeAnswer(const QByteArray& word, qsizetype size) {
    const QByteArray body = AnswerHead + word.repeated(wordsIn(word, size)) + AnswerTail;
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

long vmSizeKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').first().toLong();
    return -1;
}

// The child: translates from the service with only `headroomMiB` of address space beyond what it
// holds already, and prints the outcome: its result, then its cause or the length of its text.
int translateUnderMemoryLimit(const char* service, int headroomMiB) {
    const rlim_t limit = (rlim_t(vmSizeKb()) << 10) + (rlim_t(headroomMiB) << 20);
    const rlimit memory{limit, limit};
    if (vmSizeKb() < 0 || ::setrlimit(RLIMIT_AS, &memory) != 0)
        return 2;
    HttpClient http;
    const TranslationOutcome outcome = Translate(http, QStringLiteral("x"), QStringLiteral("en"),
                                                 QStringLiteral("ar"), nullptr, QUrl(service));
    std::printf("%d\n%s\n", int(outcome.result),
                outcome.Translated() ? qPrintable(QString::number(outcome.text.size()))
                                     : qPrintable(outcome.cause));
    return 0;
}

} // namespace

class TestMemoryLimit : public QObject {
    Q_OBJECT

private slots:
    void largeAnswerUnderALimit_data();
    void largeAnswerUnderALimit();
};

void TestMemoryLimit::largeAnswerUnderALimit_data() {
    QTest::addColumn<QByteArray>("word");
    QTest::addColumn<int>("headroomMiB");
    QTest::addColumn<QString>("printed");
    const QString failed = QString::number(int(TranslationOutcome::Result::Failed));
    QTest::newRow("English text of 60 MiB, 100 MiB to spare")
        << QByteArray("hello ") << 100 << failed + "\nNot enough memory for the answer.\n";
    // Read as it arrives, the answer costs about its text alone.
    const QByteArray arabic = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 ";
    const qsizetype letters = wordsIn(arabic, qsizetype(60) << 20) * 6;
    QTest::newRow("Arabic text of 60 MiB, 150 MiB to spare")
        << arabic << 150
        << QString::number(int(TranslationOutcome::Result::Translated)) + "\n" + QString::number(letters) +
               "\n";
}

// A child process under RLIMIT_AS receives a 60 MiB answer: running out of memory ends the
// translation with its cause, not the process.
void TestMemoryLimit::largeAnswerUnderALimit() {
    QFETCH(QByteArray, word);
    QFETCH(int, headroomMiB);
    QFETCH(QString, printed);
    StandInService service;
    service.enqueueRaw(largeAnswer(word, qsizetype(60) << 20));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // One malloc arena, so that the resolver's thread does not reserve one of 64 MiB; under the
    // address sanitizer an allocation that fails throws, as it does without it.
    environment.insert(QStringLiteral("MALLOC_ARENA_MAX"), QStringLiteral("1"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) +
                           QStringLiteral(":allocator_may_return_null=1:quarantine_size_mb=0"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QLatin1String(ChildOption), service.url().toString(), QString::number(headroomMiB)});
    QVERIFY(child.waitForFinished(120000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()), printed);
}

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], ChildOption) == 0)
        return translateUnderMemoryLimit(argv[2], std::atoi(argv[3]));
    QCoreApplication app(argc, argv);
    TestMemoryLimit test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_memory_limit.moc"
