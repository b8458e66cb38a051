/*
 * Turns a picture file, an image or a picked area of the screen into text in the pane. Every
 * source ends in Start, which checks the module and its language data, ends the reading before it
 * and runs the new one on its own thread. The outcome comes back as a queued call to Finish on the
 * object's thread, the only place where a result touches the pane. A cancel flag made for each run
 * stops the work, and a run number drops outcomes that a newer picture has overtaken. Once
 * m_reason is set, it stays and no further picture is read.
 */
#include "mainwindow/PictureCommand.h"

#include "langres/CurrentLangFile.h"

#include "capture/AreaPicker.h"
#include "langres/SMLMsgLangRes.h"
#include "mainwindow/ModuleCommand.h"
#include "mainwindow/PaneNote.h"
#include "mainwindow/RichTextPane.h"
#include "platform/Application.h"
#include "recognition/RecognitionData.h"
#include "recognition/RecognitionModule.h"
#include "settings/Params.h"
#include "settings/RecognitionSettings.h"

#include <QImageReader>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>

namespace {

using Result = RecognitionOutcome::Result;

QString line(const char* name, const char* text) {
    // Builds one "name=text" entry, such as "strReadScreen=Read text from screen". Both parts are
    // read as Latin-1, so a fallback text with other characters would show wrongly.
    return QString::fromLatin1(name) + QLatin1Char('=') + QString::fromLatin1(text);
}

} // namespace

PictureCommand::PictureCommand(RichTextPane& pane, QStatusBar* bar, QWidget* window,
                               const QList<QWidget*>& controls)
    : DataModule(window), m_pane(pane), m_bar(bar),
      m_loader(RecognitionModule(), ModuleLoader::Folders(Application::ExeFolder())),
      m_note(new PaneNote(&pane)), m_stop(new QShortcut(QKeySequence(Qt::Key_Escape), window)),
      m_picker(new AreaPicker(this)), m_window(window), m_messages(new TsmlMsgLangRes(this)) {
    for (QWidget* control : controls)
        m_controls.append(control);
    m_messages->setObjectName(QStringLiteral("smlPictureMessages"));
    m_messages->setLangFileName(CurrentLangFile::Name());
    m_messages->setIgnoreEmptyString(false);
    m_messages->setAutoCreateMode(false);
    m_messages->setAddBracket(false);
    m_messages->setMsgList(
        {line("strRecognition", TitleText), line("strReadingPicture", ReadingText),
         line("strNoTextInPicture", NoTextText), line("strPictureTooLarge", TooLargeText),
         line("strNotAPicture", NotAPictureText), line("strRecognitionNoData", NoDataText),
         line("strRecognitionFailed", FailedText), line("strRecognitionStopped", StoppedText),
         line("strPictureFilter", FilterText), line("strModuleNotInstalled", ModuleCommand::NotInstalledText),
         line("strModuleLibraryMissing", ModuleCommand::LibraryMissingText),
         line("strModuleBroken", ModuleCommand::BrokenText), line("strReadScreen", ReadScreenText),
         line("strNoScreenArea", NoScreenAreaText), line("strScreenFailed", ScreenFailedText)});
    m_messages->setActive(true);
    // Escape is taken only while a reading runs; otherwise the key stays free for the rest of the
    // window.
    m_stop->setEnabled(false);
    connect(m_stop, &QShortcut::activated, this, &PictureCommand::Cancel);
    pane.setAcceptPictures(true);
    connect(&pane, &RichTextPane::pictureReceived, this, &PictureCommand::ReadImage);
    connect(&pane, &RichTextPane::pictureFileReceived, this, &PictureCommand::ReadFile);
    connect(m_picker, &AreaPicker::picked, this, [this](const QImage& area) {
        // The window comes back first, so that the reading's message and notes appear in a visible
        // window.
        ScreenDone();
        ReadImage(area);
    });
    connect(m_picker, &AreaPicker::cancelled, this, &PictureCommand::ScreenDone);
    connect(m_picker, &AreaPicker::failed, this, [this](const QString& reason) {
        ScreenDone();
        Tell(Message(QStringLiteral("strScreenFailed")).arg(reason));
    });
    // These checks come last because Disable needs the filled control list and the messages.
    // Language data is looked at only when the module is installed.
    if (!m_loader.CheckInstalled())
        DisableForModule();
    else if (const QString package = RecognitionData::MissingPackage(ChosenLanguages()); !package.isEmpty())
        Disable(Message(QStringLiteral("strRecognitionNoData")).arg(package));
}

// The window would hide what the user wants to read: it steps aside until the area is picked.
bool PictureCommand::ReadScreen() {
    if (!m_reason.isEmpty()) {
        Tell(m_reason);
        return false;
    }
    if (AreaPicker::Available() == AreaPicker::Method::None) {
        Tell(Message(QStringLiteral("strNoScreenArea")));
        return false;
    }
    if (m_window)
        m_window->hide();
    // The desktop draws what lay under the window before the screen is frozen.
    QTimer::singleShot(300, m_picker, &AreaPicker::Pick);
    // True means only that picking was scheduled; the area, a cancel or a failure arrives later
    // through the picker's signals.
    return true;
}

void PictureCommand::ScreenDone() {
    if (!m_window || m_window->isVisible())
        return;
    m_window->show();
    m_window->activateWindow();
}

// A reading that still runs is stopped; it ends at the engine's next word.
PictureCommand::~PictureCommand() {
    // The flag is set before the wait, or closing would last as long as the whole reading. The
    // wait itself is required: destroying a std::thread that is still joinable terminates the
    // program.
    Cancel();
    Join();
}

bool PictureCommand::IsPicture(const QString& fileName) {
    // A file that cannot be opened has no format either and so counts as no picture.
    return !QImageReader::imageFormat(fileName).isEmpty();
}

QString PictureCommand::PictureFilter() const {
    return Message(QStringLiteral("strPictureFilter")) +
           QStringLiteral(" (*.png *.jpg *.jpeg *.webp *.bmp *.tif *.tiff)");
}

QString PictureCommand::Message(const QString& name) const {
    return m_messages ? m_messages->Message(name) : QString();
}

void PictureCommand::ReadFile(const QString& fileName) {
    // The name is captured by value because the work runs on the thread after this call has
    // returned.
    Start([fileName](TextRecognition& recognition, RecognitionLanguages languages,
                     const std::atomic<bool>* cancel) {
        return recognition.ReadFile(fileName, languages, cancel);
    });
}

void PictureCommand::ReadImage(const QImage& picture) {
    Start([picture](TextRecognition& recognition, RecognitionLanguages languages,
                    const std::atomic<bool>* cancel) {
        return recognition.ReadImage(picture, languages, cancel);
    });
}

void PictureCommand::Cancel() {
    // The flag is null until the first Start. Setting it only asks: the run still reports through
    // Finish, unless a newer one has replaced it.
    if (m_cancel)
        m_cancel->store(true);
}

void PictureCommand::Join() {
    if (m_thread.joinable())
        m_thread.join();
}

TextRecognition* PictureCommand::Recognition(RecognitionLanguages languages) {
    // After a reason has been recorded the module is not asked for again; the user is told the
    // same reason each time.
    TextRecognition* recognition = m_reason.isEmpty() ? m_loader.Load<TextRecognition>() : nullptr;
    if (!recognition) {
        DisableForModule();
        Tell(m_reason);
        return nullptr;
    }
    // Checked for each picture, since the chosen languages may have changed since the constructor
    // looked.
    if (const QString package = recognition->MissingData(languages); !package.isEmpty()) {
        Disable(Message(QStringLiteral("strRecognitionNoData")).arg(package));
        Tell(m_reason);
        return nullptr;
    }
    return recognition;
}

RecognitionLanguages PictureCommand::ChosenLanguages() {
    return RecognitionSettings(IniFileName).Load().ReadLanguages;
}

void PictureCommand::Start(Work work) {
    const RecognitionLanguages languages = ChosenLanguages();
    TextRecognition* recognition = Recognition(languages);
    if (!recognition)
        return;
    // Reached only when the new reading can start, so a refused picture leaves a running one
    // alone. Join must follow, as assigning to a joinable std::thread terminates the program.
    Cancel();
    Join();
    // A new flag for each run: the old one stays true and would stop this reading at once. The
    // thread holds its own share of it.
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    // Cleared before the thread exists, so that a very quick reading cannot have its true
    // overwritten.
    m_done = false;
    const quint64 run = ++m_run;
    if (m_bar)
        m_bar->showMessage(Message(QStringLiteral("strReadingPicture")));
    m_stop->setEnabled(true);
    m_thread = std::thread([this, work = std::move(work), recognition, languages, cancel = m_cancel, run] {
        const RecognitionOutcome outcome = work(*recognition, languages, cancel.get());
        m_done = true;
        // Queued, because widgets may be touched only on their own thread. If picture 1 has posted
        // its outcome when picture 2 starts, m_run is 2 and the call carrying 1 does nothing;
        // otherwise it would put the old text in the pane and wait for the new thread.
        QMetaObject::invokeMethod(
            this,
            [this, outcome, run] {
                if (run == m_run)
                    Finish(outcome);
            },
            Qt::QueuedConnection);
    });
}

void PictureCommand::Finish(const RecognitionOutcome& outcome) {
    Join();
    m_stop->setEnabled(false);
    if (m_bar)
        m_bar->clearMessage();
    switch (outcome.result) {
    case Result::Read:
        // False means the pane is busy loading a file: the text is dropped and textRead is not
        // sent. Text equal to the pane's still counts as read.
        if (m_pane.ReplaceBodyText(outcome.text))
            emit textRead(RecognitionSettings(IniFileName).Load().TranslateAtOnce);
        break;
    case Result::NoText:
        Tell(Message(QStringLiteral("strNoTextInPicture")));
        break;
    case Result::TooLarge:
        Tell(Message(QStringLiteral("strPictureTooLarge")).arg(TextRecognition::MaxPixels / 1000000));
        break;
    case Result::NotAnImage:
        Tell(Message(QStringLiteral("strNotAPicture")));
        break;
    case Result::NoLanguageData:
        Disable(Message(QStringLiteral("strRecognitionNoData")).arg(outcome.detail));
        Tell(m_reason);
        break;
    case Result::Cancelled:
        Tell(Message(QStringLiteral("strRecognitionStopped")));
        break;
    case Result::Failed:
        Tell(Message(QStringLiteral("strRecognitionFailed")).arg(outcome.detail));
        break;
    }
    emit finished();
}

void PictureCommand::Tell(const QString& text) {
    m_note->Show(text);
}

void PictureCommand::DisableForModule() {
    // Also reached when the command was disabled for missing language data; with no module failure
    // there is nothing to add.
    if (!m_loader.Failure())
        return;
    const ModuleFailure& failure = *m_loader.Failure();
    // The part's name fills %1 in each message. The package is %2, except where a library is
    // named: there the library is %2 and the package %3. Translations must keep these places.
    const QString part = Message(QStringLiteral("strRecognition"));
    switch (failure.kind) {
    case ModuleFailure::NotInstalled:
        Disable(Message(QStringLiteral("strModuleNotInstalled")).arg(part, failure.package));
        break;
    case ModuleFailure::LibraryMissing:
        Disable(
            Message(QStringLiteral("strModuleLibraryMissing")).arg(part, failure.library, failure.package));
        break;
    case ModuleFailure::Broken:
        Disable(Message(QStringLiteral("strModuleBroken")).arg(part, failure.package));
        break;
    }
}

void PictureCommand::Disable(const QString& reason) {
    // The first reason wins, so later failures neither change the text nor disable the controls
    // again.
    if (!m_reason.isEmpty())
        return;
    m_reason = reason;
    ModuleCommand::DisableControls(m_controls, m_reason);
}

void PictureCommand::ApplyLangFile(const QString& langFile) {
    // Affects messages looked up from now on; a reason already stored in m_reason keeps its
    // language.
    m_messages->setLangFileName(langFile);
}
