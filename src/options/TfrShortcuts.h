#pragma once

#include "platform/Frame.h"

// The frame of the Shortcuts page: its controls belong to it, so that their captions come from
// a section of the language file named after it.
class TfrShortcuts : public Frame {
    Q_OBJECT
public:
    using Frame::Frame;
};
