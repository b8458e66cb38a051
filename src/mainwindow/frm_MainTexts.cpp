// The main window's texts from the language file: a form pass over its controls (the dictionary
// panel's among them), its messages, and the texts it sets itself (the help menu, the translate
// button, the languages of the panes, the status bar's first line).
#include "core/UserText.h"
#include "langres/CurrentLangFile.h"
#include "langres/FormLanguage.h"
#include "langres/SMLLangRes.h"
#include "langres/SMLMsgLangRes.h"
#include "mainwindow/HistoryWindow.h"
#include "mainwindow/KeyboardCommands.h"
#include "mainwindow/LatinLetters.h"
#include "mainwindow/ModuleCommand.h"
#include "mainwindow/PictureCommand.h"
#include "mainwindow/RichTextPane.h"
#include "mainwindow/SpeechCommands.h"
#include "mainwindow/VowelMarks.h"
#include "mainwindow/frm_Main.h"
#include "shell/frm_About.h"
#include "ui_frm_Main.h"

#include <QDate>
#include <QMenu>
#include <QPushButton>

namespace {

QStringList MainMessages() {
    return {
        QStringLiteral("miOptions_Caption=&Options"),
        QStringLiteral("miHistory_Caption=&History"),
        QStringLiteral("miTry_Caption=&Try Morvessa"),
        QStringLiteral("miWebSite_Caption=&Visit Home"),
        QStringLiteral("miContactUs_Caption=&Contact Us"),
        QStringLiteral("miAbout_Caption=&About"),
        QStringLiteral("strTranslate=&Translate"),
        QStringLiteral("strCancel=&Cancel"),
        QStringLiteral("strWaiting=Translation, please wait ..."),
        QStringLiteral("strTranslatedBy=Translated by %1"),
        QStringLiteral(
            "strTickAnotherService=Another service can be ticked on the Services page of Help > Options."),
        QStringLiteral("strLanguageEnglish=English"),
        QStringLiteral("strLanguageArabic=Arabic"),
        QStringLiteral("strCopyright=") + TfrmAbout::CopyrightText(QStringLiteral("%1")),
        QStringLiteral("strTimeOut=Time out."),
        QStringLiteral("strOpenTitle=Open"),
        QStringLiteral("strTextFiles=Text Documents(*.txt)"),
        QStringLiteral(
            "strStillLoading=A file is still loading into the source pane: try again when it has loaded."),
        QStringLiteral(
            "strHistoryOff=Until the program starts again, translations are not kept in the history and "
            "the texts of the panes are not saved."),
        QStringLiteral("strPanesOff=Until the program starts again, the texts of the panes are not saved."),
        QStringLiteral("strLookingUp=Looking up in the dictionary ..."),
    };
}

// The texts that the session and the services word: a failed translation's lines.
QStringList CauseMessages() {
    QStringList lines;
    for (const UserText::Entry& entry : UserText::Entries())
        lines << QLatin1String(entry.key) + QLatin1Char('=') + QString::fromUtf8(entry.english);
    return lines;
}

// The help menu's item and the key that the window, not the item, answers.
const QString HistoryKey = QStringLiteral("\tCtrl+H");

} // namespace

// The title is the product's name in every language; the translate button's caption follows the
// run and the language labels the direction, so the window sets them. Listen's, the picture
// command's and the writing aids' controls take their texts from sections of their own.
void TfrmMain::CreateLanguage() {
    FLanguage = std::make_unique<FormLanguage>(
        this, MainMessages(),
        QStringList{QStringLiteral("btnTranslate"), QStringLiteral("labFromLang"),
                    QStringLiteral("labToLang"), QStringLiteral("btnListen"), QStringLiteral("btnListen2"),
                    QStringLiteral("btnSaveSound"), QStringLiteral("btnSaveSound2"),
                    QStringLiteral("btnReadScreen"), QStringLiteral("btnVowelMarks"),
                    QStringLiteral("labLatinLetters")},
        true);
    FCauses = new TsmlMsgLangRes(this);
    FCauses->setObjectName(QStringLiteral("smlCauseMessages"));
    FCauses->setLangFileName(CurrentLangFile::Name());
    FCauses->setIgnoreEmptyString(false);
    FCauses->setAutoCreateMode(false);
    FCauses->setAddBracket(false);
    FCauses->setMsgList(CauseMessages());
    FCauses->setActive(true);
    ApplyTexts();
}

// Every language component of the window reads the file: its own two, the panes', the bus's,
// the commands' and those of its parts; then the texts set from code follow.
void TfrmMain::ApplyLangFile(const QString& langFile) {
    for (TsmlLangRes* component : findChildren<TsmlLangRes*>())
        component->setLangFileName(langFile);
    if (FHistoryWindow)
        FHistoryWindow->ApplyLangFile(langFile);
    if (FVowelMarks)
        FVowelMarks->ShowState();
    if (labLatinLetters)
        labLatinLetters->ApplyTexts();
    if (FSpeechCommands)
        FSpeechCommands->ApplyLangFile(langFile);
    if (FPictures) {
        FPictures->ApplyLangFile(langFile);
        findChild<QPushButton*>(QStringLiteral("btnReadScreen"))->setText(FPictures->ReadScreenCaption());
    }
    ApplyTexts();
}

QString TfrmMain::Text(const QString& name) const {
    return FLanguage ? FLanguage->Text(name) : QString();
}

void TfrmMain::ApplyTexts() {
    QHash<QString, QString> causes;
    for (const UserText::Entry& entry : UserText::Entries())
        causes.insert(QLatin1String(entry.key), FCauses->Message(QLatin1String(entry.key)));
    UserText::SetTexts(causes);
    for (QAction* item : pmHelp->actions())
        if (!item->isSeparator())
            item->setText(Text(item->objectName() + QStringLiteral("_Caption")) +
                          (item->objectName() == QLatin1String("miHistory") ? HistoryKey : QString()));
    m_ui->btnTranslate->setText(Text(FGuard ? QStringLiteral("strCancel") : QStringLiteral("strTranslate")));
    // Another line the bar shows (a missing dictionary) stays.
    const QString copyright =
        Text(QStringLiteral("strCopyright")).arg(QDate::currentDate().toString(QStringLiteral("yyyy")));
    if (m_ui->Bar->currentMessage().isEmpty() || m_ui->Bar->currentMessage() == FCopyrightLine)
        m_ui->Bar->showMessage(copyright);
    FCopyrightLine = copyright;
    if (FPrintCommand)
        FPrintCommand->Retext();
    for (QLabel* label : {m_ui->labFrom, m_ui->labTo, m_ui->labFromLang, m_ui->labToLang})
        label->adjustSize();
    ApplyDirection();
    PlaceLanguageLabels();
    if (FKeys)
        FKeys->DescribeControls();
}

// "English" and "Arabic" as the language file names them.
QString TfrmMain::LanguageName(const QString& name) const {
    const QString shown = Text(QStringLiteral("strLanguage") + name);
    return shown.isEmpty() ? name : shown;
}
