#pragma once

#include "platform/DataModule.h"

// The owner of the desktop page's language component: its section of the language file.
class DesktopTexts : public DataModule {
    Q_OBJECT
public:
    using DataModule::DataModule;
};
