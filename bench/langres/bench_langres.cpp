/*
 * Measures how long TsmlFormLangRes takes to put a language file's captions on a dialog. Setup
 * builds the labels and their matching file, then points the translator at both; BM_FormPass
 * activates it repeatedly and afterwards checks one label.
 */
#include "langres/SMLFormLangRes.h"
#include "platform/Application.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A form of `count` captioned labels and a language file in a temporary folder holding a value
// for every one of them (and the form's font), so that a pass reads and never writes.
struct Setup {
    explicit Setup(int count) {
        form.setObjectName(QStringLiteral("frmBench"));
        QByteArray text =
            "[QDialog]\nfrmBench_FontName=Tahoma\nfrmBench_FontSize=9\nfrmBench_FontCharset=0\n";
        // For i = 7 the label lab7 starts as "Label 7" and the file gets lab7_Caption=<Text 7>;
        // the form owns the label.
        for (int i = 0; i < count; ++i) {
            auto* label = new QLabel(QStringLiteral("Label %1").arg(i), &form);
            label->setObjectName(QStringLiteral("lab%1").arg(i));
            text += "lab" + QByteArray::number(i) + "_Caption=<Text " + QByteArray::number(i) + ">\n";
        }
        QFile file(dir.filePath(QStringLiteral("English.ini")));
        if (file.open(QIODevice::WriteOnly))
            file.write(text);
        res = new TsmlFormLangRes(&form);
        const QString exeFolder = QFileInfo(Application::ExeFolder()).canonicalFilePath();
        // Both paths are canonical, so a symbolic link in either cannot spoil the relative one.
        // The file must already exist, as canonicalFilePath() is empty otherwise.
        res->setLangFileName(QDir(exeFolder).relativeFilePath(QFileInfo(file).canonicalFilePath()));
        res->setAutoCreateMode(false);
    }

    QTemporaryDir dir;
    QDialog form;
    TsmlFormLangRes* res;
};

void BM_FormPass(benchmark::State& state) {
    const int count = int(state.range(0));
    Setup setup(count);
    for (auto _ : state)
        setup.res->setActive(true);
    // The label began as "Label 0", so a pass that changed nothing is reported as an error.
    if (setup.form.findChild<QLabel*>(QStringLiteral("lab0"))->text() != QLatin1String("Text 0"))
        state.SkipWithError("the pass did not translate");
    state.SetItemsProcessed(state.iterations() * count);
    state.SetLabel(std::to_string(count) + " captioned controls, the file read once per pass");
}

BENCHMARK(BM_FormPass)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is constructed, so this must come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
