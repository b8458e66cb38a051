#pragma once

#include "mainwindow/FileLoad.h"

#include <QPointer>
#include <QTextDocument>
#include <QTextEdit>

#include <functional>
#include <memory>
#include <optional>

class PrintPreview;
class TsmlMsgLangRes;
class QMenu;

// The HTML editing pane of both text panes. Its document is ready when it is constructed; it
// raises created() once the event loop runs. While a file loads (off the GUI thread, so that a
// stalled file system leaves the window alive) the pane is busy: GetBodyText gives "BUSY" and
// every other operation but BeginUpdate, EndUpdate, Invalidate and setFocus does nothing and
// reports failure.
class RichTextPane : public QTextEdit {
    Q_OBJECT
public:
    // Asks for the name of the file to save into; an empty name means Cancel.
    using SaveDialogFunction = std::function<QString(QWidget* parent, const QString& initialFolder)>;

    static constexpr int DefaultTimeoutSeconds = 30;

    explicit RichTextPane(QWidget* parent = nullptr);
    ~RichTextPane() override;

    bool IsBusy() const;
    // Its texts (the refusals of a file, the save dialog's) from another language file.
    void ApplyLangFile(const QString& langFile);
    QString Text(const QString& name) const;
    int TimeoutSeconds() const { return m_timeoutSeconds; }
    void setTimeoutSeconds(int seconds) { m_timeoutSeconds = seconds; }
    void setSaveDialog(SaveDialogFunction dialog) { m_saveDialog = std::move(dialog); }

    // Plain text with CR LF line breaks.
    QString GetBodyText() const;
    bool SetBodyText(const QString& text);
    // As SetBodyText, as one edit that Ctrl+Z undoes: what the pane held comes back. `joined`
    // makes it part of the edit made before (a translation's wait text and its outcome).
    bool ReplaceBodyText(const QString& text, bool joined = false);
    bool SetSource(const QString& html);
    // Starts loading the file (a bare name means the program's folder); false when the pane is
    // busy or the file does not exist, cannot be read or is larger than FileLoad::MaxBytes (this
    // one says so in a message box). loadFinished() tells the outcome.
    bool LoadFromFile(const QString& fileName);
    bool SaveAsDialog(const QString& initialFolder, QString& fileName);
    // Shows the pane's document in the print module's preview.
    bool PrintPreview(::PrintPreview& preview);
    bool AddStyleSheet(const QString& css);
    // The size in pixels of the text that has no size of its own: plain text, typed text, and
    // HTML in the size that the style sheet gives it. Works while busy too; it changes no text.
    void SetTextSize(int pixels);
    bool SetDirRTL();
    bool SetDirLTR();
    void BeginUpdate();
    void EndUpdate();
    bool FindText(const QString& text, bool wholeWord, bool matchCase);
    bool FindNextText();
    bool ReplaceSelection(const QString& text);
    bool ShowContextMenu(int x, int y);
    void Invalidate();
    // A widget under the text, inside the pane's frame, as wide as the text and two lines high;
    // null takes it away.
    void SetFooter(QWidget* footer);

    static QString RunSaveDialog(QWidget* parent, const QString& initialFolder);

    // With pictures accepted (RichTextPanePictures.cpp), a picture pasted or dropped, as an image
    // or as a picture file, is handed on in pictureReceived or pictureFileReceived and does not
    // go into the text.
    void setAcceptPictures(bool accept) { m_acceptPictures = accept; }
    // Called before any change of the text, typed, pasted, dropped or set: its owner may first
    // put in what the pane should already hold.
    void SetBeforeEdit(std::function<void()> hook) { m_beforeEdit = std::move(hook); }

signals:
    void created();
    void timeout();
    void sourceSet();
    void loadFinished(bool loaded);
    // Ctrl with the wheel over the pane: steps up (positive) or down in text size.
    void textSizeStep(int steps);
    // A mouse press at x, y in pane coordinates; buttons holds every button down, the pressed
    // one included.
    void mouseDown(Qt::MouseButton button, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, int x,
                   int y);
    void pictureReceived(const QImage& picture);
    void pictureFileReceived(const QString& path);
    // ShowContextMenu's menu, before it opens at `at` (pane coordinates): items may be added.
    void contextMenuPreparing(QMenu* menu, const QPoint& at);

protected:
    // A text never makes the pane read a file or address: images and style sheets that HTML names
    // (from a swapped or pasted text, an opened HTML file or a translation) are not loaded; an
    // image shows as a small empty frame.
    QVariant loadResource(int type, const QUrl& name) override;
    void mousePressEvent(QMouseEvent* event) override;
    // The only context menu is the one ShowContextMenu opens: on a right click (mouseDown), and
    // from the keyboard (the menu key, Shift+F10) at the text cursor.
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BeforeEdit() const {
        if (m_beforeEdit)
            m_beforeEdit();
    }
    void ShowHtml(const QString& html);
    void ShowContextMenuAtCursor();
    void ApplyDirection();
    void ApplyTextDirection();
    bool SetDirection(Qt::LayoutDirection direction);
    void FinishLoad(quint64 loadId, FileLoad::Outcome outcome, const QByteArray& bytes, bool isHtml,
                    const QString& path);
    void RefuseLargeFile(const QString& path, const QString& size);
    void TimeOutLoad(quint64 loadId);
    bool WriteHtml(const QString& fileName);
    bool Select(const QTextCursor& match);
    QTextCursor Selection() const;
    void SetSelection(const QTextCursor& selection);

    Qt::LayoutDirection m_direction = Qt::LeftToRight;
    int m_updateNesting = 0;
    std::optional<QTextCursor> m_heldSelection;
    int m_timeoutSeconds = DefaultTimeoutSeconds;
    quint64 m_loadId = 0;
    std::shared_ptr<FileLoad> m_load;
    QString m_findText;
    QTextDocument::FindFlags m_findFlags;
    bool m_findRemembered = false;
    SaveDialogFunction m_saveDialog = &RichTextPane::RunSaveDialog;
    QPointer<TsmlMsgLangRes> m_messages; // a component of the window, which may end first
    QTextCharFormat m_sheetFormat;       // what the style sheet gives the body: the pane's own font
    int m_textSize = 0;                  // 0: the style sheet's size
    int m_wheelTurn = 0;
    bool m_acceptPictures = false;
    std::function<void()> m_beforeEdit;
    QWidget* m_footer = nullptr;
    void PlaceFooter();
};
