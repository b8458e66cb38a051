#pragma once

#include "core/ModuleLoader.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QStatusBar;
class QWidget;
class TsmlMsgLangRes;

// A command of the window whose work lives in a module, loaded on the command's first use. Its
// controls stay enabled until the module proves missing: at the start when its file is not in
// the module folder (a look at the folder; nothing is loaded), or when the first use cannot load
// it. Then the controls are disabled, and their hint and the status bar say why in one line
// that names the Debian package to install. The texts come from the window's language file.
class ModuleCommand : public QObject {
    Q_OBJECT
public:
    // The language file's text `titleName` ("strPrintPreview", by default `titleText`) names the
    // module's part in the messages; with no name, `titleText` is already the language's.
    ModuleCommand(ModuleDescription description, const QString& titleName, const QString& titleText,
                  const QList<QWidget*>& controls, QStatusBar* bar, QWidget* window);
    ~ModuleCommand() override;

    // The module's object; nullptr after the command has been disabled.
    template <class Interface> Interface* Load() {
        Interface* module = m_loader.Load<Interface>();
        if (!module)
            Disable();
        return module;
    }
    // Empty while the command can be used.
    QString Reason() const { return m_reason; }
    // After the window's language components read another file: the reason in its words.
    void Retext();
    // Disabled controls carry the reason in their hint and their accessible description.
    static void DisableControls(const QList<QPointer<QWidget>>& controls, const QString& reason);

    // The texts in the language file's absence.
    static constexpr char NotInstalledText[] = "%1 is not installed (Debian package %2)";
    static constexpr char LibraryMissingText[] = "%1 cannot start: %2 is missing (Debian package %3)";
    static constexpr char BrokenText[] = "%1 cannot start: its file is damaged or of another version "
                                         "(reinstall the Debian package %2)";

private:
    void Disable();
    QString Message(const QString& name) const;

    ModuleLoader m_loader;
    QString m_title;
    QString m_titleText;
    QList<QPointer<QWidget>> m_controls;
    QPointer<QStatusBar> m_bar;
    QPointer<TsmlMsgLangRes> m_messages; // a component of the window, which may end first
    QString m_reason;
};
