#include "core/DataProtection.h"
#include "settings/IniAccess.h"
#include "settings/SettingsFile.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// SettingsFile::Load on a settings file of 1,000 lines, the two sections of the program after 988
// lines of other sections, so every read scans the whole file. One Load makes eleven
// reads (NoProxy is read twice).
static void BM_ReadSettings_1000Lines(benchmark::State& state) {
    QTemporaryDir dir;
    qputenv("HOME", dir.path().toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    const QString file = dir.filePath("Zarnovel.ini");
    QByteArray text;
    for (int line = 0; line < 988; ++line)
        text += line % 20 == 0 ? "[Other" + QByteArray::number(line) + "]\r\n"
                               : "Key" + QByteArray::number(line) + "=some value of a key\r\n";
    text += "; the program's own settings\r\n[General]\r\nDirection=1\r\nAutoPaste=0\r\nAutoCopy=1\r\n"
            "DisplayLanguage=English\r\n[Connection]\r\nNoProxy=0\r\nAddress=proxy.lan\r\nPort=8080\r\n"
            "UserName=ann\r\n";
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
        state.SkipWithError("cannot write the settings file");
    out.close();
    IniPutString(file, "Connection", "Password", DataProtection::Protect("secret"));

    for (auto _ : state)
        benchmark::DoNotOptimize(SettingsFile(file).Load());
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * QFile(file).size() * 11);
    state.counters["lines"] = double(text.count('\n') + 1); // and the password line
}
BENCHMARK(BM_ReadSettings_1000Lines)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
