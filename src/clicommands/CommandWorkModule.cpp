#include "clicommands/CommandWorkModule.h"

#include "cli/Console.h"
#include "clihistory/HistoryWork.h"
#include "core/AppException.h"
#include "core/ModuleLoader.h"
#include "dictionary/Dictionary.h"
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
#include <cstring>
#include <optional>

#include <unistd.h>

namespace {

using Console::Fail;
using Console::Output;

constexpr qint64 MaxInputBytes = qint64(64) * 1024 * 1024;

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
                Fail(CommandLine::BadUsage, QStringLiteral("cannot read standard input: %1.").arg(error));
            return std::nullopt;
        }
        if (bytes.size() > MaxInputBytes) {
            status = Fail(CommandLine::BadUsage,
                          QStringLiteral("standard input holds more than 64 MiB; nothing was sent."));
            return std::nullopt;
        }
        std::optional<QString> text = fromUtf8(bytes);
        if (!text)
            status = Fail(CommandLine::BadUsage, notUtf8);
        return text;
    }
    for (int i = 1; i < argc; ++i) {
        if (!fromUtf8(QByteArray(argv[i]))) {
            status = Fail(CommandLine::BadUsage, notUtf8);
            return std::nullopt;
        }
    }
    return positional.join(QLatin1Char(' '));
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
    Fail(CommandLine::BadSettings, QStringLiteral("cannot read the settings file %1.").arg(iniFileName));
    return false;
}

// The words of --define and any that follow it; the direction by their script unless --from
// names it.
int define(const QCommandLineParser& parser, const QString& iniFileName) {
    const QString text = (QStringList{parser.value(QStringLiteral("define"))} + parser.positionalArguments())
                             .join(QLatin1Char(' '));
    if (!IsDictionaryText(text))
        return Fail(CommandLine::BadUsage, QStringLiteral("--define takes one to three words."));
    if (!settingsReadable(iniFileName))
        return CommandLine::BadSettings;
    TParams params;
    params.Direction =
        text.isRightToLeft() ? TranslationDirection::ArabicToEnglish : TranslationDirection::EnglishToArabic;
    const std::optional<TranslationDirection> from = direction(parser, params);
    if (!from)
        return Fail(CommandLine::BadUsage, QStringLiteral("--from takes en or ar."));
    const DictionaryOutcome outcome = Define(SettingsFile(iniFileName).LoadDictionary(), text, *from);
    if (outcome.result != DictionaryOutcome::Result::Found) {
        Console::Write(stderr, outcome.PlainText() + QLatin1Char('\n'));
        return CommandLine::Failed;
    }
    return Output(outcome.PlainText() + QLatin1Char('\n'));
}

const ModuleDescription History{QStringLiteral("clihistory"),
                                QStringLiteral("zarnovel"),
                                {{QStringLiteral("libQt6Sql.so.6"), QStringLiteral("libqt6sql6")},
                                 {QStringLiteral("libsqlite3.so.0"), QStringLiteral("libsqlite3-0")}}};

// The translation is already written out; only the status tells. The history's module, with
// SQLite under it, is loaded only when the history is on.
int storeInHistory(const HistoryEntry& entry, const SettingsFile::HistoryOptions& options) {
    if (!options.Keep)
        return Fail(CommandLine::Translated,
                    QStringLiteral("the history is turned off in the settings; the translation was not "
                                   "stored."));
    ModuleLoader loader(History, ModuleLoader::Folders(QCoreApplication::applicationDirPath()));
    HistoryWork* history = Console::Load<HistoryWork>(loader, QStringLiteral("the history"));
    return history ? history->Store(entry, options.Limit) : CommandLine::Failed;
}

int translate(const QCommandLineParser& parser, const QString& iniFileName, int argc, char** argv) {
    int status = CommandLine::BadUsage;
    const std::optional<QString> source = sourceText(parser.positionalArguments(), argc, argv, status);
    if (!source)
        return status;
    const QString text = TrimSourceText(*source);
    if (text.isEmpty())
        return Fail(CommandLine::BadUsage, QStringLiteral("no text to translate."));

    if (!settingsReadable(iniFileName))
        return CommandLine::BadSettings;
    TParams params = SettingsFile(iniFileName).Load();
    // As in the window, a text plainly in the other language is taken as such; for this call
    // only, the stored direction stays.
    if (const auto ofText = DirectionOfText(text); ofText && params.DirectionFromText)
        params.Direction = *ofText;
    const std::optional<TranslationDirection> from = direction(parser, params);
    if (!from)
        return Fail(CommandLine::BadUsage, QStringLiteral("--from takes en or ar."));
    HttpClient http;
    try {
        SettingsFile::ApplyProxy(params, http);
    } catch (const AppException& error) {
        return Fail(CommandLine::BadSettings,
                    QStringLiteral("the proxy in %1: %2.").arg(iniFileName, error.message()));
    }

    ServiceChain services = params.Services;
    services.WebAddress = QUrl(params.WebAddress);
    if (parser.isSet(QStringLiteral("service"))) {
        const std::optional<ServiceChain::Service> chosen =
            ServiceChain::FromName(parser.value(QStringLiteral("service")));
        if (!chosen)
            return Fail(CommandLine::BadUsage,
                        QStringLiteral("--service takes web, libretranslate or lingva."));
        services.Order = {*chosen};
    }

    const LanguagePair languages = LanguagesOf(*from);
    const TranslationOutcome outcome =
        TranslateThrough(http, services, text, languages.sourceCode, languages.targetCode);
    if (!outcome.Translated()) {
        Console::Write(stderr, outcome.ShownText() + QLatin1Char('\n'));
        return CommandLine::Failed;
    }
    if (outcome.byLaterService)
        Console::Write(stderr, QStringLiteral("zarnovel: translated by %1.\n").arg(outcome.service));
    status = Output(outcome.text + QLatin1Char('\n'));
    if (status != CommandLine::Translated || !parser.isSet(QStringLiteral("history")))
        return status;
    const QString service = services.Order.size() > 1 ? outcome.service : QString();
    return storeInHistory(
        {0, text, outcome.text, StoredDirection(*from), service, QDateTime::currentDateTimeUtc()},
        SettingsFile(iniFileName).LoadHistory());
}

} // namespace

int CommandWorkModule::Translate(const QCommandLineParser& parser, const QString& iniFileName, int argc,
                                 char** argv) {
    return translate(parser, iniFileName, argc, argv);
}

int CommandWorkModule::Define(const QCommandLineParser& parser, const QString& iniFileName) {
    return define(parser, iniFileName);
}
