#pragma once

#include "platform/DataModule.h"

// The owner of the Recognition page's texts: its class name is their section in the language file.
class RecognitionPageTexts : public DataModule {
    Q_OBJECT
public:
    using DataModule::DataModule;
};
