#pragma once

#include "core/ModuleLoader.h"
#include "platform/DataModule.h"
#include "recognition/TextRecognition.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class AreaPicker;
class PaneNote;
class QShortcut;
class QStatusBar;
class QWidget;
class RichTextPane;
class TsmlMsgLangRes;

// Text read from a picture into the source pane: an opened picture file, a pasted or dropped
// picture. The recognition module is loaded on the first picture; the reading runs on a thread
// of its own, and Escape, a new picture or the window's end stops it. The text replaces the
// pane's as one edit that Ctrl+Z undoes; a picture without text leaves the pane as it was and
// says so in a note. The texts come from the language file's section [PictureCommand]: the
// command is the owner of its texts, as a data module.
class PictureCommand : public DataModule {
    Q_OBJECT
public:
    // `controls` are disabled when the module or its language data is missing. The [Recognition]
    // options are read from the settings file at each picture.
    PictureCommand(RichTextPane& pane, QStatusBar* bar, QWidget* window,
                   const QList<QWidget*>& controls = {});
    ~PictureCommand() override;

    // Whether the file's content is a picture (a look at its first bytes).
    static bool IsPicture(const QString& fileName);
    QString ReadScreenCaption() const { return Message(QStringLiteral("strReadScreen")); }
    // Its texts from another language file, while the window is open.
    void ApplyLangFile(const QString& langFile);
    // The open dialog's filter of pictures.
    QString PictureFilter() const;

    // "Read text from screen": the window steps aside while the user picks an area of the screen,
    // whose text is then read; where no area can be picked, a note says to open or paste a picture
    // (or why the command cannot be used) and it returns false.
    bool ReadScreen();
    void ReadFile(const QString& fileName);
    void ReadImage(const QImage& picture);
    void Cancel();
    bool IsReading() const { return m_thread.joinable() && !m_done; }
    // Empty while the command can be used: its module and the language data of the options' choice
    // at the start are there.
    QString Reason() const { return m_reason; }

    // The texts in the language file's absence.
    static constexpr char TitleText[] = "The text recognition";
    static constexpr char ReadingText[] = "Reading the text in the picture... (Esc stops)";
    static constexpr char NoTextText[] = "No text was found in the picture.";
    static constexpr char TooLargeText[] = "The picture has more than %1 million pixels; it was not read.";
    static constexpr char NotAPictureText[] =
        "This is not a picture that can be read (PNG, JPEG, WebP, BMP or TIFF).";
    static constexpr char NoDataText[] =
        "The text recognition cannot start: its language data is missing (Debian package %1)";
    static constexpr char FailedText[] = "The picture could not be read: %1";
    static constexpr char StoppedText[] = "Reading the picture was stopped.";
    static constexpr char FilterText[] = "Pictures";
    static constexpr char ReadScreenText[] = "Read text from screen";
    static constexpr char NoScreenAreaText[] =
        "An area of the screen cannot be picked on this desktop: open or paste a picture of it instead.";
    static constexpr char ScreenFailedText[] = "The screen could not be read: %1";
    // The module's failures are told in ModuleCommand's words.

signals:
    // The text is in the pane; `translate` when the options say to translate it at once.
    void textRead(bool translate);
    // Any outcome, the text's included.
    void finished();

private:
    using Work =
        std::function<RecognitionOutcome(TextRecognition&, RecognitionLanguages, const std::atomic<bool>*)>;
    void Start(Work work);
    static RecognitionLanguages ChosenLanguages();
    TextRecognition* Recognition(RecognitionLanguages languages);
    void Finish(const RecognitionOutcome& outcome);
    void Disable(const QString& reason);
    void DisableForModule();
    void Tell(const QString& text);
    QString Message(const QString& name) const;
    void Join();
    void ScreenDone();

    RichTextPane& m_pane;
    QPointer<QStatusBar> m_bar;
    QList<QPointer<QWidget>> m_controls;
    ModuleLoader m_loader;
    PaneNote* m_note;
    QShortcut* m_stop;
    AreaPicker* m_picker;
    QPointer<QWidget> m_window;
    QPointer<TsmlMsgLangRes> m_messages;
    QString m_reason;
    std::thread m_thread;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    std::atomic<bool> m_done = true;
    quint64 m_run = 0;
};
