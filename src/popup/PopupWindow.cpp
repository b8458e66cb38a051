#include "popup/PopupWindow.h"

#include "dictionary/Dictionary.h"
#include "langres/CurrentLangFile.h"
#include "langres/SMLFormLangRes.h"
#include "langres/SMLMsgLangRes.h"
#include "platform/InterfaceFont.h"
#include "session/DictionaryRun.h"
#include "session/TranslationSession.h"
#include "settings/Params.h"
#include "translation/Translation.h"
#include "ui_PopupWindow.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>

namespace {

// Away from the pointer, so that the pointer does not hide the first words.
const QPoint PointerGap(12, 16);

// The popup's sentences and their English texts; the language file may give others.
const QStringList MessageTexts{
    QStringLiteral("strReading=Reading the selected text ..."),
    QStringLiteral("strTranslating=Translating ..."),
    QStringLiteral("strTranslatedBy=Translated by %1"),
    QStringLiteral("strTranslationName=Translation"),
    QStringLiteral("strDictionaryName=Dictionary entry"),
    QStringLiteral("strListen=&Listen"),
    QStringLiteral("strStopListening=&Stop"),
    QStringLiteral("strListenHint=Read the translation aloud"),
    QStringLiteral("strStopListeningHint=Stop reading the translation aloud"),
    QStringLiteral("strBusy=Zarnovel is translating another text: try again when it has finished."),
    QStringLiteral("strCannotRead=The selected or copied text could not be read: Zarnovel did not get the "
                   "keyboard focus in time. Select the text again and try once more."),
    QStringLiteral(
        "strNothingSelected=Nothing to translate: select or copy a text in another program first."),
    QStringLiteral(
        "strSecretNotRead=Not translated: a password manager marked the selected or copied text as "
        "a password, so it is not read, sent or kept in the history."),
};

Qt::LayoutDirection DirectionOfParagraph(const QString& paragraph, Qt::LayoutDirection otherwise) {
    const std::optional<TranslationDirection> ofText = DirectionOfText(paragraph);
    if (!ofText)
        return otherwise;
    return *ofText == TranslationDirection::ArabicToEnglish ? Qt::RightToLeft : Qt::LeftToRight;
}

// Each line a block of its own in `direction`, or its letters' direction when they say.
void ShowLines(QTextEdit* box, const QStringList& lines, Qt::LayoutDirection direction,
               const QTextCharFormat& first = {}) {
    QTextDocument* document = box->document();
    document->clear();
    QTextCursor cursor(document);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            cursor.insertBlock();
        QTextBlockFormat block;
        block.setLayoutDirection(DirectionOfParagraph(lines[i], direction));
        cursor.setBlockFormat(block);
        cursor.insertText(lines[i], i == 0 ? first : QTextCharFormat());
    }
    box->moveCursor(QTextCursor::Start);
}

// On Wayland a window cannot grab the pointer: the popup is a window of its own there, which
// closes when it loses the focus, and the compositor places it.
bool OnWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

PopupWindow::PopupWindow(TranslationSession& session, QWidget* parent)
    : Frame(parent), m_session(session), m_ui(std::make_unique<Ui::PopupWindow>()) {
    setWindowFlags(OnWayland() ? Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint : Qt::Popup);
    m_ui->setupUi(this);
    // Closing the popup is not closing the program, whose window may be in the tray.
    setAttribute(Qt::WA_QuitOnClose, false);
    m_ui->edDictionary->hide();
    m_ui->labServiceNote->hide();
    CreateLanguageComponents();
    connect(m_ui->btnCopy, &QPushButton::clicked, this, &PopupWindow::Copy);
    connect(m_ui->btnListen, &QPushButton::clicked, this, &PopupWindow::Listen);
    connect(m_ui->btnOpenInWindow, &QPushButton::clicked, this, &PopupWindow::OpenInWindow);
    connect(m_ui->btnOtherDirection, &QPushButton::clicked, this, &PopupWindow::OtherDirection);
    connect(&m_session, &TranslationSession::finished, this, &PopupWindow::Finished);
}

PopupWindow::~PopupWindow() = default;

void PopupWindow::CreateLanguageComponents() {
    m_captions = new TsmlFormLangRes(this);
    m_captions->setObjectName(QStringLiteral("smlPopupLangRes"));
    m_captions->setLangFileName(CurrentLangFile::Name());
    m_captions->setIgnoreEmptyString(true);
    m_captions->setAutoCreateMode(false);
    m_captions->setAddBracket(false);
    m_captions->setStringProperties({QStringLiteral("Caption")});
    m_captions->setIgnoreFormCaption(true);
    // Its caption tells whether it reads or stops: the popup sets it from its messages.
    m_captions->setIgnoreControls({QStringLiteral("btnListen")});
    m_captions->setActive(true);

    m_messages = new TsmlMsgLangRes(this);
    m_messages->setObjectName(QStringLiteral("smlPopupMessages"));
    m_messages->setLangFileName(CurrentLangFile::Name());
    m_messages->setIgnoreEmptyString(false);
    m_messages->setAutoCreateMode(false);
    m_messages->setAddBracket(false);
    m_messages->setMsgList(MessageTexts);
    m_messages->setActive(true);
    ApplyTexts();
}

void PopupWindow::ApplyTexts() {
    m_ui->edTranslation->setAccessibleName(Message(QStringLiteral("strTranslationName")));
    m_ui->edDictionary->setAccessibleName(Message(QStringLiteral("strDictionaryName")));
    ShowListening(m_listening);
    if (!m_shownMessage.isEmpty())
        ShowMessage(m_shownMessage);
    if (m_ui->labServiceNote->isVisibleTo(this))
        m_ui->labServiceNote->setText(Message(QStringLiteral("strTranslatedBy")).arg(m_service));
}

QString PopupWindow::Message(const QString& name) const {
    const QString prefix = name + QLatin1Char('=');
    for (const QString& line : m_messages->MsgList().lines())
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    return QString();
}

void PopupWindow::ShowAt(const QPoint& pointer) {
    m_text.clear();
    m_waiting = false;
    m_lookUp.reset();
    m_ui->edDictionary->hide();
    m_ui->labServiceNote->hide();
    ShowMessage(QStringLiteral("strReading"));
    EnableButtons(false);
    m_ui->btnOtherDirection->setEnabled(false);
    const QScreen* screen = QGuiApplication::screenAt(pointer);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    QRect place(pointer + PointerGap, size());
    if (screen) {
        const QRect room = screen->availableGeometry();
        if (place.right() > room.right())
            place.moveRight(pointer.x() - PointerGap.x());
        if (place.bottom() > room.bottom())
            place.moveBottom(pointer.y() - PointerGap.y());
        place.moveLeft(std::max(place.left(), room.left()));
        place.moveTop(std::max(place.top(), room.top()));
    }
    move(place.topLeft());
    show();
    raise();
    activateWindow();
}

void PopupWindow::Translate(const QString& text) {
    m_text = TrimSourceText(text);
    Start(DirectionOfHandedText(text, Params.Direction, Params.DirectionFromText));
}

void PopupWindow::ShowNote(const QString& text) {
    m_waiting = false;
    m_shownMessage.clear();
    ShowParagraphs(text);
    EnableButtons(false);
}

// One translation runs at a time, whoever asked: the popup does not take the window's turn.
void PopupWindow::Start(TranslationDirection direction) {
    StopListening();
    m_direction = direction;
    m_ui->labServiceNote->hide();
    if (m_session.IsTranslating()) {
        m_waiting = false;
        ShowMessage(QStringLiteral("strBusy"));
        EnableButtons(false);
        m_ui->btnOtherDirection->setEnabled(false);
        return;
    }
    ShowMessage(QStringLiteral("strTranslating"));
    EnableButtons(false);
    m_ui->btnOtherDirection->setEnabled(false);
    m_waiting = true;
    m_session.Translate(m_text, direction, TranslationSession::PopupFront);
    LookUp();
}

void PopupWindow::Finished(const TranslationOutcome& outcome, const QString& front, const QString&) {
    if (front != TranslationSession::PopupFront || !m_waiting)
        return;
    m_waiting = false;
    m_shownMessage.clear();
    ShowParagraphs(outcome.ShownText());
    ShowServiceNote(outcome);
    // As the window does: the user asked for every translation on the clipboard.
    if (outcome.Translated() && Params.AutoCopy)
        QGuiApplication::clipboard()->setText(TranslationText());
    EnableButtons(outcome.Translated());
    m_ui->btnOtherDirection->setEnabled(true);
}

// The translation's paragraphs read in the target language's direction unless their letters say
// otherwise; a failure's sentences in theirs.
void PopupWindow::ShowParagraphs(const QString& text) {
    const Qt::LayoutDirection target =
        m_direction == TranslationDirection::EnglishToArabic ? Qt::RightToLeft : Qt::LeftToRight;
    ShowLines(m_ui->edTranslation, text.split(QLatin1Char('\n')), target);
}

void PopupWindow::ShowMessage(const QString& name) {
    m_shownMessage = name;
    ShowParagraphs(Message(name));
}

void PopupWindow::ShowServiceNote(const TranslationOutcome& outcome) {
    const bool named = outcome.Translated() && outcome.byLaterService;
    m_service = outcome.service;
    m_ui->labServiceNote->setText(named ? Message(QStringLiteral("strTranslatedBy")).arg(outcome.service)
                                        : QString());
    m_ui->labServiceNote->setToolTip(named ? outcome.passedOver.join(QLatin1Char('\n')) : QString());
    m_ui->labServiceNote->setVisible(named);
}

// On a run of its own: the window's lookup, and its panel, stay as they are.
void PopupWindow::LookUp() {
    m_lookUp.reset();
    m_ui->edDictionary->hide();
    if (!m_session.DictionaryEnabled() || !IsDictionaryText(m_text))
        return;
    try {
        m_lookUp = std::make_unique<DictionaryRun>(
            m_session.Dictionary(), m_text, m_direction, this,
            [this](const DictionaryOutcome& outcome) { ShowDictionaryOutcome(outcome); });
    } catch (const std::exception&) {
        // No thread to spare: the translation shows alone.
    }
}

// An entry, or the close headwords; a dictionary that is not there leaves the popup to the
// translation.
void PopupWindow::ShowDictionaryOutcome(const DictionaryOutcome& outcome) {
    m_lookUp.reset();
    if (outcome.result != DictionaryOutcome::Result::Found &&
        outcome.result != DictionaryOutcome::Result::NoEntry)
        return;
    const Qt::LayoutDirection senses =
        m_direction == TranslationDirection::EnglishToArabic ? Qt::RightToLeft : Qt::LeftToRight;
    QTextCharFormat headword;
    headword.setFontWeight(QFont::Bold);
    ShowLines(m_ui->edDictionary, outcome.PlainText().split(QLatin1Char('\n')), senses, headword);
    m_ui->edDictionary->show();
}

QString PopupWindow::TranslationText() const {
    return m_ui->edTranslation->toPlainText();
}

void PopupWindow::EnableButtons(bool translated) {
    m_ui->btnCopy->setEnabled(translated);
    m_ui->btnOpenInWindow->setEnabled(translated);
    m_ui->btnListen->setEnabled(translated && m_listenReason.isEmpty());
}

void PopupWindow::ShowListening(bool listening) {
    m_listening = listening;
    QPushButton* button = m_ui->btnListen;
    const QString caption =
        Message(listening ? QStringLiteral("strStopListening") : QStringLiteral("strListen"));
    button->setText(caption);
    button->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
    if (!m_listenReason.isEmpty())
        return;
    const QString hint =
        Message(listening ? QStringLiteral("strStopListeningHint") : QStringLiteral("strListenHint"));
    button->setToolTip(hint);
    button->setAccessibleDescription(hint);
}

// As the window's Listen: disabled, its hint the reason.
void PopupWindow::DisableListen(const QString& reason) {
    m_listenReason = reason;
    ShowListening(false);
    m_ui->btnListen->setEnabled(false);
    m_ui->btnListen->setToolTip(reason);
    m_ui->btnListen->setAccessibleDescription(reason);
}

void PopupWindow::Listen() {
    if (m_listening)
        emit stopListening();
    else
        emit listenRequested(TranslationText());
}

void PopupWindow::StopListening() {
    if (m_listening)
        emit stopListening();
}

void PopupWindow::Copy() {
    QGuiApplication::clipboard()->setText(TranslationText());
}

void PopupWindow::OpenInWindow() {
    const QString translation = TranslationText();
    close();
    emit openInWindow(m_text, translation, m_direction);
}

void PopupWindow::OtherDirection() {
    Start(m_direction == TranslationDirection::EnglishToArabic ? TranslationDirection::ArabicToEnglish
                                                               : TranslationDirection::EnglishToArabic);
}

void PopupWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
        return;
    }
    Frame::keyPressEvent(event);
}

// Where the popup is a window of its own, the focus going elsewhere is the click outside.
void PopupWindow::changeEvent(QEvent* event) {
    Frame::changeEvent(event);
    // Another interface language while the program runs: the layout direction follows the
    // application's by itself.
    if (event->type() == QEvent::LanguageChange) {
        m_captions->setLangFileName(CurrentLangFile::Name());
        m_messages->setLangFileName(CurrentLangFile::Name());
        ApplyTexts();
        setFont(InterfaceFont::WithLanguageLetters(font()));
    }
    if (event->type() == QEvent::ActivationChange && windowType() != Qt::Popup && isVisible() &&
        !isActiveWindow())
        close();
}

// Nobody reads a translation that the popup would show once it is closed.
void PopupWindow::hideEvent(QHideEvent* event) {
    Frame::hideEvent(event);
    StopListening();
    m_lookUp.reset();
    if (m_waiting && m_session.RunningFront() == TranslationSession::PopupFront)
        m_session.Cancel();
    m_waiting = false;
}
