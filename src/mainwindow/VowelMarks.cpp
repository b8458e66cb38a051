/*
 * Hides or shows the Arabic vowel marks in the result pane and stores the choice. A translation
 * passes through AsShown on its way into the pane, while a click goes through SetMarksShown, which
 * rewrites the text already there. Both keep the marked text in m_hiddenFrom when they strip it,
 * since the marks cannot be worked out again from the bare letters.
 */
#include "mainwindow/VowelMarks.h"

#include "core/AppException.h"
#include "mainwindow/RichTextPane.h"
#include "mainwindow/WritingTexts.h"
#include "platform/Application.h"
#include "settings/WritingSettings.h"

#include <QToolButton>

namespace {

bool IsVowelMark(QChar c) {
    const char16_t u = c.unicode();
    // U+064B to U+0652 runs from fathatan to sukun; the dagger alif, U+0670, lies outside that
    // range and is tested apart.
    return (u >= 0x064B && u <= 0x0652) || u == 0x0670;
}

// The pane gives its text with CR LF line breaks.
QString Lines(QString text) {
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

} // namespace

VowelMarks::VowelMarks(QToolButton* button, RichTextPane* result, const TdmWriting& texts,
                       QString settingsFile)
    : QObject(button), m_button(button), m_result(result), m_texts(texts),
      m_settingsFile(std::move(settingsFile)),
      m_shown(WritingSettings(m_settingsFile).LoadVowelMarksShown()) {
    m_button->setCheckable(true);
    m_button->setAutoRaise(true);
    // A letter with a fatha: what the button shows or hides.
    m_button->setText(QStringLiteral("\u062D\u064E"));
    m_button->setAccessibleName(m_texts.Text(QStringLiteral("strVowelMarks")));
    ShowState();
    connect(m_button, &QToolButton::clicked, this, [this](bool checked) {
        SetMarksShown(checked);
        try {
            WritingSettings(m_settingsFile).SaveVowelMarksShown(m_shown);
        } catch (const AppException& error) {
            Application::ShowException(error.message());
        }
    });
}

QString VowelMarks::Without(const QString& text) {
    QString plain;
    plain.reserve(text.size());
    for (const QChar c : text)
        if (!IsVowelMark(c))
            plain += c;
    return plain;
}

void VowelMarks::ShowState() {
    m_button->setChecked(m_shown);
    m_button->setToolTip(
        m_texts.Text(m_shown ? QStringLiteral("strVowelMarksShown") : QStringLiteral("strVowelMarksHidden")));
}

QString VowelMarks::AsShown(const QString& translation) {
    if (m_shown)
        return translation;
    m_hiddenFrom = translation;
    return Without(translation);
}

void VowelMarks::SetMarksShown(bool shown) {
    if (shown == m_shown)
        return;
    m_shown = shown;
    ShowState();
    // A busy pane keeps the text it has; the new state then counts from the next AsShown.
    if (m_result->IsBusy())
        return;
    const QString now = m_result->GetBodyText();
    if (!shown) {
        m_hiddenFrom = now;
        m_result->ReplaceBodyText(Without(now));
    } else if (!m_hiddenFrom.isEmpty() && Lines(now) == Lines(Without(m_hiddenFrom))) {
        // Line breaks are made alike before the comparison, so "a\r\nb" from the pane matches
        // "a\nb" from the translation. Text edited while the marks were hidden does not match and
        // is left as it is.
        m_result->ReplaceBodyText(m_hiddenFrom);
    }
}
