// The writing aids of the main window: spelling in the source pane, the vowel-mark toggle beside
// the result pane and the Latin letters under it. Their texts come from their own section of the
// language file; their settings from section [Writing].
#include "core/ModuleLoader.h"
#include "mainwindow/LatinLetters.h"
#include "mainwindow/PaneSpelling.h"
#include "mainwindow/RichTextPane.h"
#include "mainwindow/VowelMarks.h"
#include "mainwindow/WritingTexts.h"
#include "mainwindow/frm_Main.h"
#include "platform/Application.h"
#include "settings/Params.h"
#include "settings/WritingSettings.h"
#include "shell/frm_About.h"
#include "spelling/SpellDictionaries.h"
#include "ui_frm_Main.h"

#include <QDate>
#include <QStandardPaths>
#include <QToolButton>

namespace {
// Under the result pane's column of buttons, beside the direction: it keeps its distance to the
// bottom, so that the panes may shrink as far as before.
const QRect VowelMarksPlace(491, 428, 25, 25);
} // namespace

void TfrmMain::CreateWritingAids() {
    dmWriting = new TdmWriting(this);
    btnVowelMarks = new QToolButton(this);
    btnVowelMarks->setObjectName(QStringLiteral("btnVowelMarks"));
    btnVowelMarks->setGeometry(VowelMarksPlace);
    FVowelMarks = new VowelMarks(btnVowelMarks, m_ui->e2, *dmWriting, IniFileName);
    FLayout.Add(btnVowelMarks, MainWindowLayout::Across::Right, MainWindowLayout::Down::Bottom);
    QWidget::setTabOrder(m_ui->btnPrint, btnVowelMarks);
    labLatinLetters = new LatinLettersStrip(m_ui->e2, m_ui->E1, *dmWriting);
    FSpelling =
        new PaneSpelling(m_ui->E1, dmWriting->Texts(), ModuleLoader::Folders(Application::ExeFolder()));
    // A module that cannot start says so once, in the status bar, with the package to install,
    // unless the bar tells something else than the copyright already (another missing module).
    connect(FSpelling, &PaneSpelling::dictionariesLoaded, this, [this] {
        const QString copyright =
            TfrmAbout::CopyrightText(QDate::currentDate().toString(QStringLiteral("yyyy")));
        if (!FSpelling->Failure().isEmpty() && m_ui->Bar->currentMessage() == copyright)
            m_ui->Bar->showMessage(FSpelling->Failure());
    });
    ApplyWritingOptions();
}

// Reads the settings file again: at the start, after the first frame (the spelling's
// dictionaries wait for it) and after the options dialog.
void TfrmMain::ApplyWritingOptions() {
    const WritingSettings::Options options = WritingSettings(IniFileName).Load();
    const QString personal =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Zarnovel");
    if (FFirstFrameShown)
        FSpelling->Apply(options.spelling, {SpellDictionaries::DefaultFolders(), options.british, personal});
    labLatinLetters->SetOn(options.transliteration);
}
