#include "cli/CommandLine.h"

#include "core/AppException.h"
#include "core/ProductProfile.h"
#include "dictionary/Dictionary.h"
#include "history/HistoryStore.h"
#include "settings/Params.h"
#include "settings/SettingsFile.h"
#include "translation/HttpClient.h"
#include "translation/ServiceChain.h"
#include "translation/Translation.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>

#include <unistd.h>

namespace {

constexpr qint64 MaxInputBytes = qint64(64) * 1024 * 1024;

// False when a byte could not be written; errno then says why.
bool write(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream) ==
               std::size_t(bytes.size()) &&
           std::fflush(stream) == 0;
}

int fail(CommandLine::Status status, const QString& message) {
    write(stderr, QStringLiteral("zarnovel: %1\n").arg(message));
    return status;
}

// What goes to standard output: a full disk or a closed pipe there is a failure of the call.
int output(const QString& text) {
    if (write(stdout, text))
        return CommandLine::Translated;
    return fail(CommandLine::Failed, QStringLiteral("cannot write to standard output: %1.")
                                         .arg(QString::fromLocal8Bit(std::strerror(errno))));
}

// The text in UTF-8, or nothing when a byte sequence is not UTF-8.
std::optional<QString> fromUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Standard input up to one byte over the limit, so that an endless one is not read to its end;
// the system's words when it cannot be read.
QString readInput(QByteArray& bytes) {
    char buffer[65536];
    while (bytes.size() <= MaxInputBytes) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return QString::fromLocal8Bit(std::strerror(errno));
        if (got == 0)
            break;
        bytes.append(buffer, got);
    }
    return {};
}

// The text to translate: standard input when there are no text arguments or the only one is "-";
// else the arguments joined by blanks. The raw arguments are checked, as the parser's have been
// decoded already. A failure is told and gives the exit status.
std::optional<QString> sourceText(const QStringList& positional, int argc, char** argv, int& status) {
    status = CommandLine::BadUsage;
    const QString notUtf8 = QStringLiteral("the text is not valid UTF-8; nothing was sent.");
    if (positional.isEmpty() || positional == QStringList{QStringLiteral("-")}) {
        QByteArray bytes;
        if (const QString error = readInput(bytes); !error.isEmpty()) {
            status =
                fail(CommandLine::BadUsage, QStringLiteral("cannot read standard input: %1.").arg(error));
            return std::nullopt;
        }
        if (bytes.size() > MaxInputBytes) {
            status = fail(CommandLine::BadUsage,
                          QStringLiteral("standard input holds more than 64 MiB; nothing was sent."));
            return std::nullopt;
        }
        std::optional<QString> text = fromUtf8(bytes);
        if (!text)
            status = fail(CommandLine::BadUsage, notUtf8);
        return text;
    }
    for (int i = 1; i < argc; ++i) {
        if (!fromUtf8(QByteArray(argv[i]))) {
            status = fail(CommandLine::BadUsage, notUtf8);
            return std::nullopt;
        }
    }
    return positional.join(QLatin1Char(' '));
}

QString settingsPath() {
    return SettingsFile::DefaultPath(QCoreApplication::applicationDirPath() + QLatin1Char('/'));
}

void setUp(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QStringLiteral(
            "Translates English to Arabic or Arabic to English through the online service, with the settings "
            "of the window. Without --translate the window starts.\n\nSettings file: %1\n"
            "A program folder that holds a %2 is a portable copy and keeps its settings there; otherwise "
            "each user has their own, in $XDG_CONFIG_HOME/Zarnovel/ (by default ~/.config/Zarnovel/).")
            .arg(settingsPath(), QLatin1String(ProductProfile::SettingsFileName)));
    parser.addHelpOption();
    parser.addVersionOption();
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
    parser.addOption({QStringLiteral("from"),
                      QStringLiteral("The language of the text, en or ar, for this call only (otherwise "
                                     "the script of the text's first letter, or the stored direction)."),
                      QStringLiteral("language")});
    parser.addOption(
        {QStringLiteral("service"),
         QStringLiteral("The translation service for this call alone: web, libretranslate or lingva "
                        "(the stored order otherwise)."),
         QStringLiteral("name")});
    parser.addOption({QStringLiteral("selection"),
                      QStringLiteral("Translate the text selected in any program (or the clipboard's) in the "
                                     "running window, which is started when none runs.")});
    parser.addOption(
        {QStringLiteral("history"),
         QStringLiteral("Keep the translation in the window's history as well (unless the history "
                        "is turned off in the settings). Without it the command line stores "
                        "nothing.")});
    parser.addPositionalArgument(QStringLiteral("TEXT"), QStringLiteral("The text to translate."),
                                 QStringLiteral("[TEXT...]"));
}

// The stored direction, or the one --from names; nothing for a language the program lacks.
std::optional<TranslationDirection> direction(const QCommandLineParser& parser, const TParams& params) {
    if (!parser.isSet(QStringLiteral("from")))
        return params.Direction;
    const QString from = parser.value(QStringLiteral("from"));
    for (const TranslationDirection candidate :
         {TranslationDirection::EnglishToArabic, TranslationDirection::ArabicToEnglish}) {
        if (from == LanguagesOf(candidate).sourceCode)
            return candidate;
    }
    return std::nullopt;
}

// False, with the failure told, when the settings file is there but cannot be read.
bool settingsReadable(const QString& iniFileName) {
    QFile ini(iniFileName);
    if (!QFileInfo::exists(iniFileName) || ini.open(QIODevice::ReadOnly))
        return true;
    fail(CommandLine::BadSettings, QStringLiteral("cannot read the settings file %1.").arg(iniFileName));
    return false;
}

// The words of --define and any that follow it; the direction by their script unless --from
// names it.
int define(const QCommandLineParser& parser) {
    const QString text = (QStringList{parser.value(QStringLiteral("define"))} + parser.positionalArguments())
                             .join(QLatin1Char(' '));
    if (!IsDictionaryText(text))
        return fail(CommandLine::BadUsage, QStringLiteral("--define takes one to three words."));
    const QString iniFileName = settingsPath();
    if (!settingsReadable(iniFileName))
        return CommandLine::BadSettings;
    TParams params;
    params.Direction =
        text.isRightToLeft() ? TranslationDirection::ArabicToEnglish : TranslationDirection::EnglishToArabic;
    const std::optional<TranslationDirection> from = direction(parser, params);
    if (!from)
        return fail(CommandLine::BadUsage, QStringLiteral("--from takes en or ar."));
    const DictionaryOutcome outcome = Define(SettingsFile(iniFileName).LoadDictionary(), text, *from);
    if (outcome.result != DictionaryOutcome::Result::Found) {
        write(stderr, outcome.PlainText() + QLatin1Char('\n'));
        return CommandLine::Failed;
    }
    return output(outcome.PlainText() + QLatin1Char('\n'));
}

// In the window's history file, which the window may be writing at the same moment: SQLite's
// locks keep the two apart. The translation is already written out; only the status tells.
int storeInHistory(const HistoryEntry& entry, const SettingsFile::HistoryOptions& options) {
    if (!options.Keep)
        return fail(CommandLine::Translated,
                    QStringLiteral("the history is turned off in the settings; the translation was not "
                                   "stored."));
    HistoryStore store;
    store.SetLimit(options.Limit);
    if (!store.Open() || !store.Add(entry))
        return fail(CommandLine::Failed,
                    QStringLiteral("the translation was not stored in the history: %1").arg(store.error()));
    if (!store.notice().isEmpty())
        write(stderr, QStringLiteral("zarnovel: %1\n").arg(store.notice()));
    return CommandLine::Translated;
}

int translate(const QCommandLineParser& parser, int argc, char** argv) {
    int status = CommandLine::BadUsage;
    const std::optional<QString> source = sourceText(parser.positionalArguments(), argc, argv, status);
    if (!source)
        return status;
    const QString text = TrimSourceText(*source);
    if (text.isEmpty())
        return fail(CommandLine::BadUsage, QStringLiteral("no text to translate."));

    const QString iniFileName = settingsPath();
    if (!settingsReadable(iniFileName))
        return CommandLine::BadSettings;
    TParams params = SettingsFile(iniFileName).Load();
    // As in the window, a text plainly in the other language is taken as such; for this call
    // only, the stored direction stays.
    if (const auto ofText = DirectionOfText(text); ofText && params.DirectionFromText)
        params.Direction = *ofText;
    const std::optional<TranslationDirection> from = direction(parser, params);
    if (!from)
        return fail(CommandLine::BadUsage, QStringLiteral("--from takes en or ar."));
    HttpClient http;
    try {
        SettingsFile::ApplyProxy(params, http);
    } catch (const AppException& error) {
        return fail(CommandLine::BadSettings,
                    QStringLiteral("the proxy in %1: %2.").arg(iniFileName, error.message()));
    }

    ServiceChain services = params.Services;
    services.WebAddress = QUrl(params.WebAddress);
    if (parser.isSet(QStringLiteral("service"))) {
        const std::optional<ServiceChain::Service> chosen =
            ServiceChain::FromName(parser.value(QStringLiteral("service")));
        if (!chosen)
            return fail(CommandLine::BadUsage,
                        QStringLiteral("--service takes web, libretranslate or lingva."));
        services.Order = {*chosen};
    }

    const LanguagePair languages = LanguagesOf(*from);
    const TranslationOutcome outcome =
        TranslateThrough(http, services, text, languages.sourceCode, languages.targetCode);
    if (!outcome.Translated()) {
        write(stderr, outcome.ShownText() + QLatin1Char('\n'));
        return CommandLine::Failed;
    }
    if (outcome.byLaterService)
        write(stderr, QStringLiteral("zarnovel: translated by %1.\n").arg(outcome.service));
    status = output(outcome.text + QLatin1Char('\n'));
    if (status != CommandLine::Translated || !parser.isSet(QStringLiteral("history")))
        return status;
    const QString service = services.Order.size() > 1 ? outcome.service : QString();
    return storeInHistory(
        {0, text, outcome.text, StoredDirection(*from), service, QDateTime::currentDateTimeUtc()},
        SettingsFile(iniFileName).LoadHistory());
}

} // namespace

int CommandLine::Run(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zarnovel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZN_VERSION));
    QCommandLineParser parser;
    setUp(parser);
    if (!parser.parse(QCoreApplication::arguments()))
        return fail(BadUsage, parser.errorText() + QStringLiteral(" (see zarnovel --help)"));
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all")))
        return output(parser.helpText());
    if (parser.isSet(QStringLiteral("version")))
        return output(QCoreApplication::applicationName() + QLatin1Char(' ') +
                      QCoreApplication::applicationVersion() + QLatin1Char('\n'));
    const bool translating = parser.isSet(QStringLiteral("translate"));
    const bool defining = parser.isSet(QStringLiteral("define"));
    if (translating && defining)
        return fail(BadUsage,
                    QStringLiteral("--translate and --define do not go together (see zarnovel --help)."));
    for (const QString& option : {QStringLiteral("service"), QStringLiteral("history")}) {
        if (!translating && parser.isSet(option))
            return fail(BadUsage,
                        QStringLiteral("--%1 needs --translate (see zarnovel --help).").arg(option));
    }
    if (!translating && !defining)
        return fail(BadUsage,
                    parser.isSet(QStringLiteral("from"))
                        ? QStringLiteral("--from needs --translate or --define (see zarnovel --help).")
                        : QStringLiteral("nothing to do: give --translate or --define (see zarnovel "
                                         "--help)."));
    // The translation fails on its own when memory runs out; writing a large one out may too.
    try {
        return defining ? define(parser) : translate(parser, argc, argv);
    } catch (const std::bad_alloc&) {
        return fail(Failed, QStringLiteral("not enough memory for the %1.")
                                .arg(defining ? QStringLiteral("dictionary's entries")
                                              : QStringLiteral("translation")));
    }
}
