/*
 * Carries requests from other programs and from the desktop to the main window. A text for the
 * window is checked for size and blanks, the window is raised, and the text goes on to
 * TranslateHandedText; a string that comes back is the reason for a refusal. A selection is read
 * first and ends in TakeText, unless a route is set for it. TranslateForCaller leaves the panes
 * alone: it goes through CallerTranslations and answers by callback.
 */
#include "mainwindow/WindowBus.h"

#include "langres/CurrentLangFile.h"
#include "langres/SMLMsgLangRes.h"
#include "mainwindow/Clipboard.h"
#include "mainwindow/PictureCommand.h"
#include "mainwindow/frm_Main.h"
#include "session/CallerTranslations.h"
#include "translation/Translation.h"

#include <QApplication>

// The notes come from the window's section of the language file.
WindowBus::WindowBus(TfrmMain& window) : m_window(window), m_messages(new TsmlMsgLangRes(&window)) {
    m_messages->setObjectName(QStringLiteral("smlBusMessages"));
    m_messages->setLangFileName(CurrentLangFile::Name());
    m_messages->setIgnoreEmptyString(false);
    m_messages->setAutoCreateMode(false);
    m_messages->setAddBracket(false);
    m_messages->setMsgList({QStringLiteral("strNothingSelected=") + QString::fromLatin1(NothingSelectedText),
                            QStringLiteral("strSecretNotRead=") + QString::fromLatin1(SecretNotReadText)});
    m_messages->setActive(true);
}

WindowBus::~WindowBus() {
    m_callers.reset();
    // The pointer is null when the window has already deleted the component, and deleting null
    // does nothing.
    delete m_messages.data();
}

QString WindowBus::Message(const QString& name) const {
    return m_messages ? m_messages->Message(name) : QString();
}

void WindowBus::Raise() {
    if (m_window.isMinimized())
        m_window.showNormal();
    m_window.show();
    m_window.raise();
    m_window.activateWindow();
}

QString WindowBus::TakeText(const QString& text) {
    if (text.size() > MaxTextLength)
        return QStringLiteral("The text is too large to translate: at most 64 MiB.");
    if (TrimSourceText(text).isEmpty())
        return QStringLiteral("There is no text to translate.");
    // Done before the test for a dialog, so the window comes forward even when the text is then
    // refused.
    Raise();
    // A modal dialog or box is waiting for the user; the window's panes are not to be touched.
    if (QApplication::activeModalWidget() && QApplication::activeModalWidget() != &m_window)
        return QStringLiteral("Zarnovel is showing a dialog: close it and try again.");
    return m_window.TranslateHandedText(text);
}

// Where the desktop's commands are routed, the selection goes their way (the popup, or the window
// once it has the focus).
QString WindowBus::TakeSelection() {
    if (m_selectionRoute) {
        m_selectionRoute();
        return QString();
    }
    const ClipboardReading reading = ReadSelectedText();
    // A secret does not count as nothing, whatever text came with it, so the two cases keep their
    // own notes.
    const bool nothing = !reading.secret && TrimSourceText(reading.text).isEmpty();
    if (reading.secret || nothing) {
        Raise();
        m_window.ShowNote(Message(reading.secret ? QStringLiteral("strSecretNotRead")
                                                 : QStringLiteral("strNothingSelected")));
        // The note in the window tells the user why, so no reason is returned.
        return QString();
    }
    return TakeText(reading.text);
}

void WindowBus::ReadScreen() {
    if (m_readScreenRoute)
        m_readScreenRoute();
    else if (!m_window.Pictures().ReadScreen())
        Raise();
}

void WindowBus::TranslateForCaller(const QString& text, std::function<void(const CallerAnswer&)> answer) {
    // Holds answer by reference, so it may be used only until this function returns. The callback
    // given to Add runs on its own terms and holds a copy instead.
    const auto refuse = [&answer](const QString& why) { answer({true, QString(), QString(), why}); };
    if (text.size() > MaxTextLength)
        return refuse(QStringLiteral("The text is too large to translate: at most 64 MiB."));
    if (TrimSourceText(text).isEmpty())
        return refuse(QStringLiteral("There is no text to translate."));
    // Made for the first caller and kept for the later ones.
    if (!m_callers)
        m_callers = std::make_unique<CallerTranslations>(m_window.Session());
    const bool taken = m_callers->Add(TrimSourceText(text), [answer](const TranslationOutcome& outcome) {
        // The first field of the answer marks a failure: false goes with the text and its service,
        // true with the reason in the last field.
        if (outcome.Translated())
            answer({false, outcome.text, outcome.service, QString()});
        else
            answer({true, QString(), QString(), outcome.ShownText()});
    });
    if (!taken)
        refuse(QStringLiteral("Too many texts wait for their translation: try again when they are done."));
}
