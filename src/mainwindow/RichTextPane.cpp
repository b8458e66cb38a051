#include "mainwindow/RichTextPane.h"

#include "core/FileWriting.h"

#include "langres/CurrentLangFile.h"
#include "langres/SMLMsgLangRes.h"
#include "mainwindow/PaneFont.h"
#include "mainwindow/TextFileDecoding.h"
#include "platform/Application.h"
#include "print/PrintPreview.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QTextBlock>
#include <QTimer>
#include <QWheelEvent>

namespace {
const QString BusyText = QStringLiteral("BUSY");

// What an image named in a text shows instead: a 16 x 16 grey frame.
QImage ImagePlaceholder() {
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(Qt::gray);
    painter.drawRect(0, 0, 15, 15);
    return image;
}

// The scan usually ends within the first few characters.
bool HasStrongLetter(const QTextDocument& document) {
    const int count = document.characterCount();
    for (int position = 0; position < count; ++position) {
        switch (document.characterAt(position).direction()) {
        case QChar::DirL:
        case QChar::DirR:
        case QChar::DirAL:
            return true;
        default:
            break;
        }
    }
    return false;
}

// The pane's texts, in the section of the window it stands on.
QStringList PaneMessages() {
    return {QStringLiteral("strPaneMoreThan=more than %L1"),
            QStringLiteral(
                "strPaneTooLarge=Cannot open the file %1 (%2 bytes): a pane opens files of up to %3 MiB."),
            QStringLiteral("strPaneNotSaved=Cannot save the file %1: %2."),
            QStringLiteral("strPaneSaveAs=Save As"),
            QStringLiteral("strPaneHtmlFiles=HTML files (*.html *.htm)")};
}

bool IsHtmlFile(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("html") || suffix == QLatin1String("htm");
}
} // namespace

RichTextPane::RichTextPane(QWidget* parent) : QTextEdit(parent), m_messages(new TsmlMsgLangRes(window())) {
    m_messages->setObjectName(QStringLiteral("smlPaneMessages"));
    m_messages->setLangFileName(CurrentLangFile::Name());
    m_messages->setIgnoreEmptyString(false);
    m_messages->setAutoCreateMode(false);
    m_messages->setAddBracket(false);
    m_messages->setMsgList(PaneMessages());
    m_messages->setActive(true);
    setTabChangesFocus(true);
    // Typing the first letter into an empty pane, or deleting the last one, changes how the
    // paragraphs find their direction.
    connect(document(), &QTextDocument::contentsChanged, this, &RichTextPane::ApplyTextDirection);
    QTimer::singleShot(0, this, &RichTextPane::created);
}

RichTextPane::~RichTextPane() {
    if (m_load)
        m_load->Abandon();
}

bool RichTextPane::IsBusy() const {
    return m_load != nullptr;
}

QString RichTextPane::GetBodyText() const {
    if (IsBusy())
        return BusyText;
    // The raw text keeps no-break spaces, which the plain-text conversion would turn into spaces;
    // only the ends of blocks, lines and frames become line breaks.
    const QString raw = document()->toRawText();
    QString text;
    text.reserve(raw.size());
    for (const QChar c : raw) {
        switch (c.unicode()) {
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
        case 0xFDD0: // beginning of a frame
        case 0xFDD1: // end of a frame
            text += QLatin1String("\r\n");
            break;
        default:
            text += c;
        }
    }
    return text;
}

bool RichTextPane::SetBodyText(const QString& text) {
    if (IsBusy())
        return false;
    BeforeEdit();
    if (GetBodyText() == text)
        return true;
    setPlainText(text); // CR LF, LF and a lone CR each end a block
    ApplyDirection();
    return true;
}

// The text takes the format that typing would give it, as setPlainText gives it, and blocks of
// their own: no list or heading of the text it replaces.
bool RichTextPane::ReplaceBodyText(const QString& text, bool joined) {
    if (IsBusy())
        return false;
    BeforeEdit();
    if (GetBodyText() == text)
        return true;
    QString plain = text;
    plain.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QTextCharFormat format = textCursor().charFormat();
    QTextCursor cursor(document());
    if (joined)
        cursor.joinPreviousEditBlock();
    else
        cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.insertText(plain, format);
    cursor.endEditBlock();
    cursor.movePosition(QTextCursor::Start);
    setTextCursor(cursor);
    ApplyDirection();
    return true;
}

bool RichTextPane::SetSource(const QString& html) {
    if (IsBusy())
        return false;
    BeforeEdit();
    ShowHtml(html);
    ApplyDirection();
    emit sourceSet();
    return true;
}

// A file known to be too large is refused at once; one that turns out so while it is read (a
// device, a file that grows) is refused when the read passes the limit.
bool RichTextPane::LoadFromFile(const QString& fileName) {
    if (IsBusy())
        return false;
    BeforeEdit();
    const QString path = fileName.contains(QLatin1Char('/')) ? fileName : Application::ExeFolder() + fileName;
    const QFileInfo info(path);
    if (!info.exists() || info.isDir() || !info.isReadable())
        return false;
    if (info.size() > FileLoad::MaxBytes) {
        RefuseLargeFile(path, QLocale().toString(info.size()));
        return false;
    }
    const quint64 loadId = ++m_loadId;
    const bool isHtml = IsHtmlFile(path);
    m_load = std::make_shared<FileLoad>(
        this, [this, loadId, isHtml, path](FileLoad::Outcome outcome, const QByteArray& bytes) {
            FinishLoad(loadId, outcome, bytes, isHtml, path);
        });
    m_load->Start(path);
    QTimer::singleShot(m_timeoutSeconds * 1000, this, [this, loadId] { TimeOutLoad(loadId); });
    return true;
}

void RichTextPane::FinishLoad(quint64 loadId, FileLoad::Outcome outcome, const QByteArray& bytes, bool isHtml,
                              const QString& path) {
    if (loadId != m_loadId || !m_load)
        return;
    m_load.reset();
    if (outcome == FileLoad::Outcome::Loaded) {
        const QString text = DecodeTextFile(bytes);
        if (isHtml)
            ShowHtml(text);
        else
            setPlainText(text);
        ApplyDirection();
    } else if (outcome == FileLoad::Outcome::TooLarge) {
        RefuseLargeFile(path, Text(QStringLiteral("strPaneMoreThan")).arg(FileLoad::MaxBytes));
    }
    emit loadFinished(outcome == FileLoad::Outcome::Loaded);
}

void RichTextPane::RefuseLargeFile(const QString& path, const QString& size) {
    QMessageBox::warning(this, Application::Title(),
                         Text(QStringLiteral("strPaneTooLarge"))
                             .arg(QDir::toNativeSeparators(path), size)
                             .arg(FileLoad::MaxBytes / (1024 * 1024)));
}

void RichTextPane::TimeOutLoad(quint64 loadId) {
    if (loadId != m_loadId || !m_load)
        return;
    m_load->Abandon();
    m_load.reset();
    clear();
    ApplyDirection();
    emit timeout();
}

// The document is written as UTF-8 with its own meta charset (Qt's HTML writer adds it): this
// system's code page is UTF-8, in which every character fits, so the 8-bit rule always gives
// UTF-8 and the UTF-16 fallback is never needed.
bool RichTextPane::SaveAsDialog(const QString& initialFolder, QString& fileName) {
    if (IsBusy())
        return false;
    QString chosen = m_saveDialog(this, initialFolder);
    if (chosen.isEmpty())
        return false;
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += QLatin1String(".html");
    if (!WriteHtml(chosen))
        return false;
    fileName = chosen;
    return true;
}

void RichTextPane::ApplyLangFile(const QString& langFile) {
    if (m_messages)
        m_messages->setLangFileName(langFile);
}

QString RichTextPane::Text(const QString& name) const {
    return m_messages ? m_messages->Message(name) : QString();
}

// Not QSaveFile: under a file size limit it commits the part that was written and says nothing.
bool RichTextPane::WriteHtml(const QString& fileName) {
    const QString failure = FileWriting::Replace(fileName, toHtml().toUtf8());
    if (failure.isEmpty())
        return true;
    QMessageBox::warning(
        this, Application::Title(),
        Text(QStringLiteral("strPaneNotSaved")).arg(QDir::toNativeSeparators(fileName), failure));
    return false;
}

QString RichTextPane::RunSaveDialog(QWidget* parent, const QString& initialFolder) {
    const auto* pane = qobject_cast<const RichTextPane*>(parent);
    const auto text = [pane](const char* name) {
        return pane ? pane->Text(QLatin1String(name)) : MessageOf(PaneMessages(), QLatin1String(name));
    };
    // A dialog with no pane behind it speaks the pane's English.
    QFileDialog dialog(parent, text("strPaneSaveAs"), initialFolder, text("strPaneHtmlFiles"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("html"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

bool RichTextPane::PrintPreview(::PrintPreview& preview) {
    if (IsBusy())
        return false;
    preview.Show(*document(), this);
    return true;
}

// The sheet shapes HTML that is read later; the font it gives the body also becomes the pane's
// font, so that plain text set afterwards shows in it too.
bool RichTextPane::AddStyleSheet(const QString& css) {
    if (IsBusy())
        return false;
    const QString sheet = document()->defaultStyleSheet() + QLatin1Char('\n') + css;
    document()->setDefaultStyleSheet(sheet);
    // The format is read from the probe's text, not through a cursor, which would lay it out.
    QTextDocument probe;
    probe.setDefaultStyleSheet(sheet);
    probe.setHtml(QStringLiteral("<body><p>x</p></body>"));
    m_sheetFormat = probe.firstBlock().begin().fragment().charFormat();
    QFont shown = WithArabicFaces(m_sheetFormat.font().resolve(font()));
    if (m_textSize > 0)
        shown.setPixelSize(m_textSize);
    setFont(shown);
    return true;
}

void RichTextPane::SetTextSize(int pixels) {
    m_textSize = pixels;
    QFont shown = font();
    shown.setPixelSize(pixels);
    setFont(shown);
}

// HTML read with the style sheet holds the sheet's family and size as its own; given back to the
// pane, that text follows the text size and finds its Arabic faces as plain text does.
void RichTextPane::ShowHtml(const QString& html) {
    setHtml(html);
    ReturnSheetFont(*document(), m_sheetFormat);
}

bool RichTextPane::SetDirRTL() {
    return SetDirection(Qt::RightToLeft);
}

bool RichTextPane::SetDirLTR() {
    return SetDirection(Qt::LeftToRight);
}

bool RichTextPane::SetDirection(Qt::LayoutDirection direction) {
    if (IsBusy())
        return false;
    m_direction = direction;
    ApplyDirection();
    return true;
}

// Each paragraph reads in the direction of its first strong letter and lines up at its own start,
// as with dir="auto" on a web page, so that an English line inside Arabic text (or the other way
// round) reads right. The pane's own direction (the side of its scroll bar) comes from the
// translation direction, and so does the direction of a text that holds no letter at all, an
// empty pane included. Qt reads a paragraph without any letter left to right when the document
// asks for each paragraph's own direction, so that is asked for only once the text holds a letter.
void RichTextPane::ApplyDirection() {
    setLayoutDirection(m_direction);
    ApplyTextDirection();
}

void RichTextPane::ApplyTextDirection() {
    const Qt::LayoutDirection textDirection =
        HasStrongLetter(*document()) ? Qt::LayoutDirectionAuto : m_direction;
    QTextOption option = document()->defaultTextOption();
    if (option.textDirection() == textDirection && option.alignment() == Qt::AlignLeading)
        return; // a new option lays the whole document out again
    option.setTextDirection(textDirection);
    option.setAlignment(Qt::AlignLeading);
    document()->setDefaultTextOption(option);
}

void RichTextPane::BeginUpdate() {
    if (m_updateNesting++ == 0)
        viewport()->setUpdatesEnabled(false);
}

void RichTextPane::EndUpdate() {
    if (m_updateNesting == 0)
        return;
    if (--m_updateNesting == 0) {
        if (m_heldSelection) {
            setTextCursor(*m_heldSelection);
            m_heldSelection.reset();
        }
        viewport()->setUpdatesEnabled(true);
        viewport()->update();
    }
}

bool RichTextPane::FindText(const QString& text, bool wholeWord, bool matchCase) {
    if (IsBusy())
        return false;
    m_findText = text;
    m_findFlags = {};
    if (wholeWord)
        m_findFlags |= QTextDocument::FindWholeWords;
    if (matchCase)
        m_findFlags |= QTextDocument::FindCaseSensitively;
    m_findRemembered = true;
    return Select(document()->find(m_findText, 0, m_findFlags));
}

bool RichTextPane::FindNextText() {
    if (IsBusy() || !m_findRemembered)
        return false;
    return Select(document()->find(m_findText, Selection().selectionStart() + 1, m_findFlags));
}

// While drawing is stopped the selection is held here and handed to the widget when drawing
// resumes: the widget would scroll to each selection and lay the text out for it.
QTextCursor RichTextPane::Selection() const {
    return m_heldSelection ? *m_heldSelection : textCursor();
}

void RichTextPane::SetSelection(const QTextCursor& selection) {
    if (m_updateNesting > 0)
        m_heldSelection = selection;
    else
        setTextCursor(selection);
}

// A miss forgets the search.
bool RichTextPane::Select(const QTextCursor& match) {
    if (match.isNull()) {
        m_findRemembered = false;
        m_findText.clear();
        return false;
    }
    SetSelection(match);
    return true;
}

// The new text stays selected, so that a following FindNextText (one character past the
// selection's start) also finds a match right behind a one-character replacement.
bool RichTextPane::ReplaceSelection(const QString& text) {
    if (IsBusy())
        return false;
    BeforeEdit();
    QTextCursor cursor = Selection();
    if (cursor.selectedText() == QString(QChar::ObjectReplacementCharacter))
        return false;
    const int start = cursor.selectionStart();
    cursor.insertText(text);
    cursor.setPosition(start);
    cursor.setPosition(start + int(text.size()), QTextCursor::KeepAnchor);
    SetSelection(cursor);
    return true;
}

bool RichTextPane::ShowContextMenu(int x, int y) {
    if (IsBusy())
        return false;
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The pane runs as its text does; its menu reads as the interface.
    menu->setLayoutDirection(QGuiApplication::layoutDirection());
    emit contextMenuPreparing(menu, QPoint(x, y));
    menu->popup(mapToGlobal(QPoint(x, y)));
    return true;
}

void RichTextPane::Invalidate() {
    viewport()->update();
}

void RichTextPane::SetFooter(QWidget* footer) {
    m_footer = footer;
    PlaceFooter();
}

void RichTextPane::PlaceFooter() {
    const int height = m_footer ? 2 * fontMetrics().lineSpacing() + 6 : 0;
    setViewportMargins(0, 0, 0, height);
    if (m_footer) {
        const QRect shown = viewport()->geometry();
        m_footer->setGeometry(shown.left(), shown.bottom() + 1, shown.width(), height);
    }
}

void RichTextPane::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    if (m_footer)
        PlaceFooter();
}

// The answer must not be empty: the document would then read the named file itself, and an
// empty image makes the image handler load it by name.
QVariant RichTextPane::loadResource(int type, const QUrl&) {
    if (type == QTextDocument::ImageResource) {
        static const QImage placeholder = ImagePlaceholder();
        return placeholder;
    }
    return QString();
}

void RichTextPane::mousePressEvent(QMouseEvent* event) {
    const QPoint at = viewport()->mapTo(this, event->position().toPoint());
    emit mouseDown(event->button(), event->buttons(), event->modifiers(), at.x(), at.y());
    QTextEdit::mousePressEvent(event);
}

void RichTextPane::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
    if (event->reason() == QContextMenuEvent::Keyboard)
        ShowContextMenuAtCursor();
}

// The window system gives the menu key the pointer's place; the keyboard's user means the text
// cursor, where the menu's spelling items look for the word.
void RichTextPane::ShowContextMenuAtCursor() {
    const QPoint at = viewport()->mapTo(this, cursorRect().center());
    ShowContextMenu(at.x(), at.y());
}

// Ctrl with the wheel changes the text size instead of scrolling by pages; a fine-grained wheel
// (a touchpad) adds up to whole steps.
void RichTextPane::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QTextEdit::wheelEvent(event);
        return;
    }
    event->accept();
    constexpr int StepAngle = 120;
    m_wheelTurn += event->angleDelta().y();
    const int steps = m_wheelTurn / StepAngle;
    m_wheelTurn -= steps * StepAngle;
    if (steps != 0)
        emit textSizeStep(steps);
}

void RichTextPane::inputMethodEvent(QInputMethodEvent* event) {
    BeforeEdit();
    QTextEdit::inputMethodEvent(event);
}

// Enter breaks the line inside the paragraph, as in a mail editor. Shift+F10 is the menu key
// of keyboards without one.
void RichTextPane::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        ShowContextMenuAtCursor();
        return;
    }
    BeforeEdit();
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers() == Qt::NoModifier && !isReadOnly() && !IsBusy()) {
        textCursor().insertText(QString(QChar::LineSeparator));
        ensureCursorVisible();
        return;
    }
    QTextEdit::keyPressEvent(event);
}
