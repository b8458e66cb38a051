#pragma once

#include "desktop/DesktopCommand.h"
#include "desktop/ShortcutBinding.h"
#include "platform/DataModule.h"

class TsmlMsgLangRes;

// The texts of the global shortcuts, from section "ShortcutTexts" of the language file: each
// command's name (which the desktop may show beside its key) and what became of a key.
class ShortcutTexts : public DataModule {
    Q_OBJECT
public:
    explicit ShortcutTexts(QObject* parent = nullptr);

    void SetLangFileName(const QString& langFile);
    QString Message(const QString& name) const;
    QString CommandName(DesktopCommand command) const;
    // "Held by another program: choose another key." and the like; empty for a key that is off.
    QString StatusText(const ShortcutStatus& status) const;

private:
    TsmlMsgLangRes* m_messages;
};
