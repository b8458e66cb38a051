/*
 * Takes a picture's path through a file check, the loading of the recognition module, the language
 * settings and the recognition itself. Each step that fails ends the call with one message and an
 * exit status. Failures to load are worded by notInstalled, failures to recognise by failure.
 */
#include "cli/PictureReading.h"

#include "cli/Console.h"
#include "core/ModuleLoader.h"
#include "recognition/RecognitionModule.h"
#include "recognition/TextRecognition.h"
#include "settings/RecognitionSettings.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

using Console::Fail;
using Result = RecognitionOutcome::Result;

// Precondition: Load has just failed on this loader, since Failure() is dereferenced unchecked.
// Whatever the kind, the status is NotInstalled; only the wording differs.
int notInstalled(const ModuleLoader& loader) {
    const ModuleFailure& failure = *loader.Failure();
    const QString part = QStringLiteral("the text recognition");
    switch (failure.kind) {
    case ModuleFailure::NotInstalled:
        return Fail(CommandLine::NotInstalled,
                    QStringLiteral("%1 is not installed: %2 is missing (Debian package %3).")
                        .arg(part, loader.FileName(), failure.package));
    case ModuleFailure::LibraryMissing:
        return Fail(CommandLine::NotInstalled,
                    QStringLiteral("%1 cannot start: %2 is missing (Debian package %3).")
                        .arg(part, failure.library, failure.package));
    // Leaves the switch for the return below it, which also gives the function a value for a kind
    // outside the enumeration.
    case ModuleFailure::Broken:
        break;
    }
    return Fail(CommandLine::NotInstalled,
                QStringLiteral("%1 cannot start: %2 is damaged or of another version (reinstall the Debian "
                               "package %3).")
                    .arg(part, loader.FileName(), failure.package));
}

int failure(const RecognitionOutcome& outcome, const QString& path) {
    switch (outcome.result) {
    case Result::NotAnImage:
        return Fail(
            CommandLine::BadUsage,
            QStringLiteral("%1 is not a picture that can be read (PNG, JPEG, WebP, BMP or TIFF).").arg(path));
    case Result::TooLarge:
        // The limit is shown in whole millions by integer division: 100000000 pixels would read as
        // 100.
        return Fail(CommandLine::BadUsage,
                    QStringLiteral("%1 has more than %2 million pixels; it was not read.")
                        .arg(path)
                        .arg(TextRecognition::MaxPixels / 1000000));
    case Result::NoText:
        return Fail(CommandLine::Failed, QStringLiteral("no text was found in %1.").arg(path));
    case Result::NoLanguageData:
        return Fail(CommandLine::NotInstalled,
                    QStringLiteral("the text recognition cannot start: its language data is missing (Debian "
                                   "package %1).")
                        .arg(outcome.detail));
    // Read is here only to complete the switch, as the caller passes other results alone. The
    // remaining two share the general message, which carries the outcome's detail.
    case Result::Cancelled:
    case Result::Failed:
    case Result::Read:
        break;
    }
    // Both values go into one arg call, so a "%2" within the path is not taken for a placeholder.
    return Fail(CommandLine::Failed, QStringLiteral("%1 could not be read: %2.").arg(path, outcome.detail));
}

} // namespace

int PictureReading::Read(const QString& path, const QString& iniFileName, QString& text) {
    const QFileInfo file(path);
    // Checked before the module is loaded, so a wrong path or a folder gives BadUsage even where
    // the recognition is not installed.
    if (!file.isFile() || !file.isReadable())
        return Fail(CommandLine::BadUsage, QStringLiteral("cannot read the picture %1.").arg(path));
    ModuleLoader loader(RecognitionModule(), ModuleLoader::Folders(QCoreApplication::applicationDirPath()));
    TextRecognition* recognition = loader.Load<TextRecognition>();
    if (!recognition)
        return notInstalled(loader);
    const RecognitionOptions options = RecognitionSettings(iniFileName).Load();
    const RecognitionOutcome outcome = recognition->ReadFile(path, options.ReadLanguages, nullptr);
    if (outcome.result != Result::Read)
        return failure(outcome, path);
    // Set on success alone; after any failure the caller's string is as it was.
    text = outcome.text;
    return CommandLine::Translated;
}
