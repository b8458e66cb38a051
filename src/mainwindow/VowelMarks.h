#pragma once

#include <QObject>
#include <QString>

class QToolButton;
class RichTextPane;
class TdmWriting;

// The toggle beside the result pane that hides or shows the Arabic vowel marks of the result:
// the pane then holds the text as shown, so that Copy, Save, Print and the automatic copy take
// it as it is seen; the history keeps the translation as it came. Showing the marks again brings
// back the text they were hidden from, unless it was edited meanwhile. The state is kept in the
// settings file.
class VowelMarks : public QObject {
    Q_OBJECT
public:
    VowelMarks(QToolButton* button, RichTextPane* result, const TdmWriting& texts, QString settingsFile);

    bool MarksShown() const { return m_shown; }
    void SetMarksShown(bool shown);
    // The translation that the result pane is about to show, as it is to be shown.
    QString AsShown(const QString& translation);
    // The button pressed or not, with the hint that goes with it, in the current language.
    void ShowState();

    // Harakat, tanwin, shadda, sukun and the dagger alif taken out.
    static QString Without(const QString& text);

private:
    QToolButton* m_button;
    RichTextPane* m_result;
    const TdmWriting& m_texts;
    QString m_settingsFile;
    bool m_shown = true;
    QString m_hiddenFrom; // the result pane's text before its marks were hidden
};
