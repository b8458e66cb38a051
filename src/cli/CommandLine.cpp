#include "cli/CommandLine.h"

#include "platform/AppException.h"
#include "platform/ProductProfile.h"
#include "settings/Params.h"
#include "settings/SettingsFile.h"
#include "translation/HttpClient.h"
#include "translation/Translation.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>

#include <unistd.h>

namespace {

const char* const ModeOptions[] = {"-t",     "--translate", "--from", "-h",
                                   "--help", "--help-all",  "-v",     "--version"};

void write(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fflush(stream);
}

int fail(CommandLine::Status status, const QString& message) {
    write(stderr, QStringLiteral("zarnovel: %1\n").arg(message));
    return status;
}

// The text in UTF-8, or nothing when a byte sequence is not UTF-8.
std::optional<QString> fromUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Standard input when there are no text arguments or the only one is "-"; else the arguments
// joined by blanks. The raw arguments are checked, as the parser's have been decoded already.
std::optional<QString> sourceText(const QStringList& positional, int argc, char** argv) {
    if (positional.isEmpty() || positional == QStringList{QStringLiteral("-")}) {
        QFile input;
        if (!input.open(stdin, QIODevice::ReadOnly))
            return std::nullopt;
        return fromUtf8(input.readAll());
    }
    for (int i = 1; i < argc; ++i)
        if (!fromUtf8(QByteArray(argv[i])))
            return std::nullopt;
    return positional.join(QLatin1Char(' '));
}

void setUp(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QStringLiteral(
            "Translates English to Arabic or Arabic to English through the online service, with the settings "
            "of the window (%1 beside the program). Without --translate the window starts.")
            .arg(QLatin1String(ProductProfile::SettingsFileName)));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption({{QStringLiteral("t"), QStringLiteral("translate")},
                      QStringLiteral("Translate TEXT, or standard input when no TEXT or \"-\" is given, and "
                                     "write the translation to standard output.")});
    parser.addOption({QStringLiteral("from"),
                      QStringLiteral("The language of the text, en or ar, for this call only (the stored "
                                     "direction otherwise)."),
                      QStringLiteral("language")});
    parser.addPositionalArgument(QStringLiteral("TEXT"), QStringLiteral("The text to translate."),
                                 QStringLiteral("[TEXT...]"));
}

// The direction: 0 from English, 1 from Arabic; nothing for a language the program lacks.
std::optional<int> direction(const QCommandLineParser& parser, const TParams& params) {
    if (!parser.isSet(QStringLiteral("from")))
        return params.Direction == 0 ? 0 : 1;
    const QString from = parser.value(QStringLiteral("from"));
    if (from == QLatin1String(ProductProfile::SourceLanguageCode))
        return 0;
    if (from == QLatin1String(ProductProfile::TargetLanguageCode))
        return 1;
    return std::nullopt;
}

int translate(const QCommandLineParser& parser, int argc, char** argv) {
    const std::optional<QString> source = sourceText(parser.positionalArguments(), argc, argv);
    if (!source)
        return fail(CommandLine::BadUsage, QStringLiteral("the text is not valid UTF-8; nothing was sent."));
    const QString text = TrimSourceText(*source);
    if (text.isEmpty())
        return fail(CommandLine::BadUsage, QStringLiteral("no text to translate."));

    const QString iniFileName =
        SettingsFile::DefaultPath(QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    QFile ini(iniFileName);
    if (QFileInfo::exists(iniFileName) && !ini.open(QIODevice::ReadOnly))
        return fail(CommandLine::BadSettings,
                    QStringLiteral("cannot read the settings file %1.").arg(iniFileName));
    const TParams params = SettingsFile(iniFileName).Load();
    const std::optional<int> from = direction(parser, params);
    if (!from)
        return fail(CommandLine::BadUsage, QStringLiteral("--from takes en or ar."));
    HttpClient http;
    try {
        SettingsFile::ApplyProxy(params, http);
    } catch (const AppException& error) {
        return fail(CommandLine::BadSettings,
                    QStringLiteral("the proxy in %1: %2.").arg(iniFileName, error.message()));
    }

    const QString english = QString::fromLatin1(ProductProfile::SourceLanguageCode);
    const QString arabic = QString::fromLatin1(ProductProfile::TargetLanguageCode);
    const TranslationOutcome outcome =
        Translate(http, text, *from == 0 ? english : arabic, *from == 0 ? arabic : english);
    if (!outcome.Translated()) {
        write(stderr, outcome.ShownText() + QLatin1Char('\n'));
        return CommandLine::Failed;
    }
    write(stdout, outcome.text + QLatin1Char('\n'));
    return CommandLine::Translated;
}

} // namespace

bool CommandLine::Wanted(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--from=", 7) == 0)
            return true;
        for (const char* option : ModeOptions)
            if (std::strcmp(argv[i], option) == 0)
                return true;
    }
    return false;
}

int CommandLine::StartWindow(char** argv) {
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string window = length > 0 ? std::string(self, std::size_t(length)) : std::string(argv[0]);
    window = window.substr(0, window.rfind('/') + 1) + "zarnovel-window";
    argv[0] = window.data();
    ::execv(window.c_str(), argv);
    std::fprintf(stderr, "zarnovel: cannot start %s: %s\n", window.c_str(), std::strerror(errno));
    return 127;
}

int CommandLine::Run(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zarnovel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZN_VERSION));
    QCommandLineParser parser;
    setUp(parser);
    if (!parser.parse(QCoreApplication::arguments()))
        return fail(BadUsage, parser.errorText() + QStringLiteral(" (see zarnovel --help)"));
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    if (!parser.isSet(QStringLiteral("translate")))
        return fail(BadUsage, QStringLiteral("--from needs --translate (see zarnovel --help)."));
    // The translation fails on its own when memory runs out; writing a large one out may too.
    try {
        return translate(parser, argc, argv);
    } catch (const std::bad_alloc&) {
        return fail(Failed, QStringLiteral("not enough memory for the translation."));
    }
}
