/*
 * Runs the program as a command: parses the options, turns down combinations that make no sense,
 * does the one job asked for and returns the process's exit status. A picture is read here through
 * PictureReading, before the module is loaded; translation and dictionary lookup go to the
 * CommandWork that the module supplies. With --read-image and --translate together the two are
 * chained, the text of the first being the input of the second. The checks run in a fixed order,
 * and the first that fails gives the message.
 */
#include "cli/CommandLine.h"

#include "cli/CommandWork.h"
#include "cli/Console.h"
#include "cli/PictureReading.h"
#include "core/ModuleLoader.h"
#include "core/ProductProfile.h"
#include "settings/SettingsFile.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <new>

namespace {

using Console::Fail;
using Console::Output;

// applicationDirPath has no slash at its end, so one is added. The help text and the jobs both
// take the path from here, so the file the help names is the one in use.
QString settingsPath() {
    return SettingsFile::DefaultPath(QCoreApplication::applicationDirPath() + QLatin1Char('/'));
}

void setUp(QCommandLineParser& parser) {
    // Both values go into one arg call: a path that happens to hold %2 is then left as it is,
    // while chained calls would replace it.
    parser.setApplicationDescription(
        QStringLiteral(
            "Translates English to Arabic or Arabic to English through the online service, with the settings "
            "of the window. Without --translate the window starts.\n\nSettings file: %1\n"
            "A program folder that holds a %2 is a portable copy and keeps its settings there; otherwise "
            "each user has their own, in $XDG_CONFIG_HOME/Zarnovel/ (by default ~/.config/Zarnovel/).")
            .arg(settingsPath(), QLatin1String(ProductProfile::SettingsFileName)));
    parser.addHelpOption();
    parser.addVersionOption();
    // The option is a flag and takes no value: in "-t good morning" both words are positional
    // arguments. --define does take a value, so several words for it must be quoted as one.
    parser.addOption({{QStringLiteral("t"), QStringLiteral("translate")},
                      QStringLiteral("Translate TEXT, or standard input when no TEXT or \"-\" is given, and "
                                     "write the translation to standard output.")});
    parser.addOption(
        {QStringLiteral("define"),
         QStringLiteral("Look up one to three words in the offline dictionary (dictd with the "
                        "FreeDict English-Arabic databases, [Dictionary] in the settings file) "
                        "and write its entries to standard output. Arabic words are looked up "
                        "in Arabic to English, others in English to Arabic, unless --from says."),
         QStringLiteral("word")});
    parser.addOption(
        {QStringLiteral("read-image"),
         QStringLiteral("Read the text in the picture FILE (PNG, JPEG, WebP, BMP or TIFF; Arabic, English or "
                        "both as [Recognition] Languages in the settings file says) and write it to standard "
                        "output; with --translate, write its translation instead."),
         QStringLiteral("file")});
    parser.addOption({QStringLiteral("from"),
                      QStringLiteral("The language of the text, en or ar, for this call only (otherwise "
                                     "the script of the text's first letter, or the stored direction)."),
                      QStringLiteral("language")});
    parser.addOption(
        {QStringLiteral("service"),
         QStringLiteral("The translation service for this call alone: web, libretranslate or lingva "
                        "(the stored order otherwise)."),
         QStringLiteral("name")});
    // Declared here, this option and --read-screen appear in the help and pass the parser; Run
    // itself tests neither.
    parser.addOption({QStringLiteral("selection"),
                      QStringLiteral("Translate the text selected in any program (or the clipboard's) in the "
                                     "running window, which is started when none runs.")});
    parser.addOption(
        {QStringLiteral("read-screen"),
         QStringLiteral("Read text from the screen: pick an area, whose text goes into the source "
                        "pane of the running window (started when none runs) and is translated.")});
    parser.addOption(
        {QStringLiteral("history"),
         QStringLiteral("Keep the translation in the window's history as well (unless the history "
                        "is turned off in the settings). Without it the command line stores "
                        "nothing.")});
    parser.addPositionalArgument(QStringLiteral("TEXT"), QStringLiteral("The text to translate."),
                                 QStringLiteral("[TEXT...]"));
}

// The translation and the lookup need the network and TLS: they live in a module, loaded here on
// their first use (keeping the translation in the history, with SQLite, is another, which that
// module loads for --history). The libraries under it are named with their packages, so that a
// missing one is told as such.
const ModuleDescription Work{QStringLiteral("clicommands"),
                             QStringLiteral("zarnovel"),
                             {{QStringLiteral("libQt6Network.so.6"), QStringLiteral("libqt6network6")},
                              {QStringLiteral("libssl.so.3"), QStringLiteral("libssl3")},
                              {QStringLiteral("libcrypto.so.3"), QStringLiteral("libssl3")},
                              {QStringLiteral("libsodium.so.23"), QStringLiteral("libsodium23")}}};

} // namespace

int CommandLine::Run(int argc, char** argv) {
    // The application object must exist before setUp, whose help text needs the program's folder
    // through settingsPath.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zarnovel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZN_VERSION));
    QCommandLineParser parser;
    setUp(parser);
    // parse, unlike process, neither prints nor exits on its own, so errors, help and version are
    // handled by hand below and leave through Run's return value. A wrong option is told even when
    // --help is given as well.
    if (!parser.parse(QCoreApplication::arguments()))
        return Fail(BadUsage, parser.errorText() + QStringLiteral(" (see zarnovel --help)"));
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")))
        return Output(parser.helpText());
    if (parser.isSet(QStringLiteral("version")))
        return Output(QCoreApplication::applicationName() + QLatin1Char(' ') +
                      QCoreApplication::applicationVersion() + QLatin1Char('\n'));
    const bool translating = parser.isSet(QStringLiteral("translate"));
    const bool defining = parser.isSet(QStringLiteral("define"));
    const bool reading = parser.isSet(QStringLiteral("read-image"));
    if (translating && defining)
        return Fail(BadUsage,
                    QStringLiteral("--translate and --define do not go together (see zarnovel --help)."));
    if (reading && defining)
        return Fail(BadUsage,
                    QStringLiteral("--read-image and --define do not go together (see zarnovel --help)."));
    // Words beside --read-image would be a second source of text, with or without --translate.
    if (reading && !parser.positionalArguments().isEmpty())
        return Fail(BadUsage,
                    QStringLiteral("--read-image takes its text from the picture alone (see zarnovel "
                                   "--help)."));
    // These two matter to a translation only: "--define house --history" ends with "--history
    // needs --translate", and so does --read-image with --history when --translate is absent.
    for (const QString& option : {QStringLiteral("service"), QStringLiteral("history")}) {
        if (!translating && parser.isSet(option))
            return Fail(BadUsage,
                        QStringLiteral("--%1 needs --translate (see zarnovel --help).").arg(option));
    }
    // Reading a picture takes its languages from the settings, so --from means something here only
    // for the translation that follows. Given with no job at all, it gets its own message in the
    // next check.
    if (reading && !translating && parser.isSet(QStringLiteral("from")))
        return Fail(BadUsage, QStringLiteral("--from needs --translate (see zarnovel --help)."));
    if (!translating && !defining && !reading)
        return Fail(BadUsage,
                    parser.isSet(QStringLiteral("from"))
                        ? QStringLiteral("--from needs --translate or --define (see zarnovel --help).")
                        : QStringLiteral("nothing to do: give --translate, --define or --read-image (see "
                                         "zarnovel --help)."));
    QString picturesText;
    if (reading) {
        // Translated is the success status here, even when text was only read. A failed reading
        // returns its own status; a good one is written out with a line break, or, with
        // --translate, kept in picturesText for the module.
        const int status =
            PictureReading::Read(parser.value(QStringLiteral("read-image")), settingsPath(), picturesText);
        if (status != Translated || !translating)
            return status == Translated ? Output(picturesText + QLatin1Char('\n')) : status;
    }
    // Loading waits until the usage checks and the reading are over, so a wrong call or a plain
    // --read-image does not need the network libraries.
    ModuleLoader loader(Work, ModuleLoader::Folders(QCoreApplication::applicationDirPath()));
    CommandWork* work = Console::Load<CommandWork>(loader, defining ? QStringLiteral("the dictionary lookup")
                                                                    : QStringLiteral("the translation"));
    if (!work)
        return NotInstalled;
    // The translation fails on its own when memory runs out; writing a large one out may too.
    try {
        // This test has to come before the next one: --translate is set here too, and Translate is
        // not given the text read from the picture.
        if (reading)
            return work->TranslateText(parser, settingsPath(), picturesText);
        // The checks above leave two cases here, --define or --translate without a picture, so
        // what is not a lookup is a translation. Only Translate is given argc and argv besides the
        // parser.
        return defining ? work->Define(parser, settingsPath())
                        : work->Translate(parser, settingsPath(), argc, argv);
    } catch (const std::bad_alloc&) {
        // Running out of memory becomes an ordinary failure with a message and the status Failed.
        // Only bad_alloc is caught; another exception would leave Run.
        return Fail(Failed, QStringLiteral("not enough memory for the %1.")
                                .arg(defining ? QStringLiteral("dictionary's entries")
                                              : QStringLiteral("translation")));
    }
}
