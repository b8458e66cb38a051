#pragma once

#include "core/TranslationDirection.h"

#include "platform/Frame.h"

#include <QString>

#include <memory>

class DictionaryRun;
class TranslationSession;
class TsmlFormLangRes;
class TsmlMsgLangRes;
struct DictionaryOutcome;
struct TranslationOutcome;
namespace Ui {
class PopupWindow;
}

// The small frameless window next to the pointer that shows the translation of a text taken from
// another program: each paragraph in its own direction, the dictionary's entry for one to three
// words, the service that answered or the failure with its cause. It translates through the
// session like every front (the history keeps it) but never touches the window's panes or its
// direction: the direction comes from the text's letters. Escape or a click outside closes it.
// It owns its controls as a frame does: its texts come from the language file's section of its own,
// read again when the interface language changes. Listen asks whoever reads aloud (the window's
// speech) through listenRequested; closing the popup, or another translation, stops the reading.
class PopupWindow : public Frame {
    Q_OBJECT
public:
    explicit PopupWindow(TranslationSession& session, QWidget* parent = nullptr);
    ~PopupWindow() override;

    // Shows itself next to `pointer`, within the screen that holds it, saying that it reads the text.
    void ShowAt(const QPoint& pointer);
    // Translates `text` in the direction its letters show, or else the stored one.
    void Translate(const QString& text);
    // A sentence in place of a translation: the text could not be read, or may not be.
    void ShowNote(const QString& text);
    // One of the popup's sentences in the language file's words.
    QString Message(const QString& name) const;

    const QString& SourceText() const { return m_text; }
    QString TranslationText() const;
    TranslationDirection Direction() const { return m_direction; }

    // Whether the translation is being read aloud; the Listen button then stops it.
    void ShowListening(bool listening);
    // Listen cannot be used: the button stays disabled and says why.
    void DisableListen(const QString& reason);

signals:
    // Open in window: the text and its translation go into the window's panes.
    void openInWindow(const QString& text, const QString& translation, TranslationDirection direction);
    // Listen pressed: `text` is to be read aloud, each paragraph in the voice of its letters.
    void listenRequested(const QString& text);
    void stopListening();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void CreateLanguageComponents();
    // The texts that the popup sets itself, in the language now chosen.
    void ApplyTexts();
    void Listen();
    void StopListening();
    // A message of the popup shown in place of the translation, kept by name for another language.
    void ShowMessage(const QString& name);
    void Start(TranslationDirection direction);
    void Finished(const TranslationOutcome& outcome, const QString& front, const QString& sourceText);
    void ShowParagraphs(const QString& text);
    void ShowServiceNote(const TranslationOutcome& outcome);
    void LookUp();
    void ShowDictionaryOutcome(const DictionaryOutcome& outcome);
    void Copy();
    void OpenInWindow();
    void OtherDirection();
    void EnableButtons(bool translated);

    TranslationSession& m_session;
    std::unique_ptr<Ui::PopupWindow> m_ui;
    TsmlFormLangRes* m_captions = nullptr;
    TsmlMsgLangRes* m_messages = nullptr;
    std::unique_ptr<DictionaryRun> m_lookUp;
    QString m_text;
    TranslationDirection m_direction = TranslationDirection::EnglishToArabic;
    QString m_service;      // that answered, named under the translation
    QString m_shownMessage; // the name of the message shown in place of a translation
    QString m_listenReason; // why Listen cannot be used, or empty
    bool m_waiting = false; // for the session's outcome of this popup's text
    bool m_listening = false;
};
