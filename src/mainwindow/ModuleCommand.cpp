/*
 * Shows why a module-backed command cannot run and switches off its controls. The constructor
 * fills a message component with default texts, then checks whether the module is installed; a
 * failure found there or by a later load goes through the same path. That path turns the loader's
 * failure into one sentence, which also marks the command as disabled until a retext builds it
 * anew.
 */
#include "mainwindow/ModuleCommand.h"

#include "langres/CurrentLangFile.h"
#include "langres/SMLMsgLangRes.h"
#include "platform/Application.h"

#include <QStatusBar>
#include <QWidget>

ModuleCommand::ModuleCommand(ModuleDescription description, const QString& titleName,
                             const QString& titleText, const QList<QWidget*>& controls, QStatusBar* bar,
                             QWidget* window)
    : QObject(window), m_loader(std::move(description), ModuleLoader::Folders(Application::ExeFolder())),
      m_title(titleName), m_titleText(titleText), m_bar(bar), m_messages(new TsmlMsgLangRes(window)) {
    for (QWidget* control : controls)
        m_controls.append(control);
    m_messages->setObjectName(QStringLiteral("smlModuleMessages_") + m_loader.Description().name);
    m_messages->setLangFileName(CurrentLangFile::Name());
    m_messages->setIgnoreEmptyString(false);
    m_messages->setAutoCreateMode(false);
    m_messages->setAddBracket(false);
    QStringList texts{QStringLiteral("strModuleNotInstalled=") + QString::fromLatin1(NotInstalledText),
                      QStringLiteral("strModuleLibraryMissing=") + QString::fromLatin1(LibraryMissingText),
                      QStringLiteral("strModuleBroken=") + QString::fromLatin1(BrokenText)};
    if (!titleName.isEmpty())
        texts << titleName + QLatin1Char('=') + titleText;
    // Each entry has the form name=text. The list must be set before the installation check below,
    // because disabling the command already looks its messages up.
    m_messages->setMsgList(texts);
    m_messages->setActive(true);
    if (!m_loader.CheckInstalled())
        Disable();
}

ModuleCommand::~ModuleCommand() {
    // The component is also a child of the window, which may have deleted it already; the guarded
    // pointer is then null and the delete does nothing.
    delete m_messages.data();
}

QString ModuleCommand::Message(const QString& name) const {
    return m_messages ? m_messages->Message(name) : QString();
}

// The window's passes have just given the controls their hints: a disabled command says why again.
void ModuleCommand::Retext() {
    if (m_reason.isEmpty())
        return;
    // A reason that is already set makes Disable return at once, so it is cleared first. The
    // loader still holds the failure, from which the new text is built.
    m_reason.clear();
    Disable();
}

void ModuleCommand::Disable() {
    if (!m_reason.isEmpty() || !m_loader.Failure())
        return;
    const ModuleFailure& failure = *m_loader.Failure();
    // Without a name there is nothing to look up: the text given to the constructor is used as it
    // is.
    const QString part = m_title.isEmpty() ? m_titleText : Message(m_title);
    switch (failure.kind) {
    case ModuleFailure::NotInstalled:
        // Both values go in with one arg call, so a "%2" inside the part's name would not be taken
        // for a placeholder.
        m_reason = Message(QStringLiteral("strModuleNotInstalled")).arg(part, failure.package);
        break;
    case ModuleFailure::LibraryMissing:
        m_reason =
            Message(QStringLiteral("strModuleLibraryMissing")).arg(part, failure.library, failure.package);
        break;
    case ModuleFailure::Broken:
        m_reason = Message(QStringLiteral("strModuleBroken")).arg(part, failure.package);
        break;
    }
    DisableControls(m_controls, m_reason);
    if (m_bar)
        m_bar->showMessage(m_reason);
}

void ModuleCommand::DisableControls(const QList<QPointer<QWidget>>& controls, const QString& reason) {
    for (QWidget* control : controls) {
        // The list holds guarded pointers: a control destroyed in the meantime reads as null and
        // is passed over.
        if (!control)
            continue;
        control->setEnabled(false);
        control->setToolTip(reason);
        control->setAccessibleDescription(reason);
    }
}
