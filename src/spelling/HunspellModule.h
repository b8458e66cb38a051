#pragma once

#include "spelling/SpellChecker.h"

#include <QObject>

// The spelling module's object, made when the window first checks a text.
class HunspellModule : public QObject, public SpellModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SpellModule_iid)
    Q_INTERFACES(SpellModule)
public:
    std::unique_ptr<SpellChecker> Open(const SpellSetup& setup) override;
};
