#pragma once

#include "bus/BusTarget.h"

#include <QPointer>

#include <functional>
#include <memory>

class CallerTranslations;

class TfrmMain;
class TsmlMsgLangRes;
struct ClipboardReading;

// The main window as the bus sees it: texts handed over from other programs, and the raise.
class WindowBus : public BusTarget {
public:
    // The largest text taken, as for a file opened into a pane.
    static constexpr qsizetype MaxTextLength = qsizetype(64) * 1024 * 1024;
    static constexpr char NothingSelectedText[] =
        "Nothing to translate: select or copy a text in another program first.";
    static constexpr char SecretNotReadText[] =
        "Not translated: a password manager marked the selected or copied text as a password, so it "
        "is not read, sent or kept in the history.";

    explicit WindowBus(TfrmMain& window);
    ~WindowBus() override;
    WindowBus(const WindowBus&) = delete;
    WindowBus& operator=(const WindowBus&) = delete;

    void Raise() override;
    QString TakeText(const QString& text) override;
    // A password marked as such is never read: the window says why instead.
    QString TakeSelection() override;
    void ReadScreen() override;
    // Through the session, beside the window: its panes, its direction and its notes stay.
    void TranslateForCaller(const QString& text, std::function<void(const CallerAnswer&)> answer) override;
    // The selection's own way: the desktop's Translate selection command.
    void SetSelectionRoute(std::function<void()> route) { m_selectionRoute = std::move(route); }
    // And the desktop's Read text from screen.
    void SetReadScreenRoute(std::function<void()> route) { m_readScreenRoute = std::move(route); }

private:
    QString Message(const QString& name) const;

    TfrmMain& m_window;
    QPointer<TsmlMsgLangRes> m_messages; // a component of the window, which may end first
    std::function<void()> m_selectionRoute;
    std::function<void()> m_readScreenRoute;
    std::unique_ptr<CallerTranslations> m_callers;
};
