#pragma once

#include "cli/CommandWork.h"

#include <QObject>

// The command line's module object, made when --translate or --define first needs it.
class CommandWorkModule : public QObject, public CommandWork {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID CommandWork_iid)
    Q_INTERFACES(CommandWork)
public:
    int Translate(const QCommandLineParser& parser, const QString& iniFileName, int argc,
                  char** argv) override;
    int Define(const QCommandLineParser& parser, const QString& iniFileName) override;
    int TranslateText(const QCommandLineParser& parser, const QString& iniFileName,
                      const QString& text) override;
};
