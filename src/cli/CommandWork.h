#pragma once

#include <QString>
#include <QtPlugin>

class QCommandLineParser;

// The command line's work beyond Qt Core: the translation (the HTTP client, TLS, the history's
// SQLite) and the dictionary lookup. It lives in a module (clicommands.so) that the command line
// loads for --translate or --define alone, so that --help, --version and bad usage map Qt Core
// and nothing more. Each call gives the exit status (CommandLine::Status).
class CommandWork {
public:
    virtual ~CommandWork() = default;
    // `argc` and `argv` are the raw arguments, which are checked for UTF-8 as the parser's
    // have been decoded already.
    virtual int Translate(const QCommandLineParser& parser, const QString& iniFileName, int argc,
                          char** argv) = 0;
    virtual int Define(const QCommandLineParser& parser, const QString& iniFileName) = 0;
    // Translates `text` (read from a picture) as Translate does a given text.
    virtual int TranslateText(const QCommandLineParser& parser, const QString& iniFileName,
                              const QString& text) = 0;
};

#define CommandWork_iid "example.zarnovel.CommandWork/2"
Q_DECLARE_INTERFACE(CommandWork, CommandWork_iid)
