/*
 * Holds the English texts of the speech functions and looks them up by name in a message
 * component. The constructor loads the component with the English list; SetLangFileName points it
 * at a language file, and Text then reads whatever list the component holds.
 */
#include "options/TdmSpeech.h"

#include "langres/SMLMsgLangRes.h"

// Each entry is a name, an equals sign and the text. Callers fill %1 with arg, so a reworded entry
// has to keep its %1.
const QStringList TdmSpeech::EnglishTexts{
    QStringLiteral("strSpeechPage=Speech"),
    QStringLiteral("strSpeechRate=Speaking rate (words a minute) :"),
    QStringLiteral("strSpeechEnglishVoice=English is read with the voice of :"),
    QStringLiteral("strSpeechAmerican=the United States (en-us)"),
    QStringLiteral("strSpeechBritish=Great Britain (en-gb)"),
    QStringLiteral("strSpeechArabicVoice=Arabic paragraphs are read with espeak-ng's Arabic voice."),
    QStringLiteral("strSpeechSample=&Sample"),
    QStringLiteral("strSpeechSampleEnglish=This is how Zarnovel reads an English paragraph."),
    QStringLiteral("strSpeechSampleArabic=هَكَذَا يَقْرَأُ زارنوفل فِقْرَةً عَرَبِيَّةً."),
    QStringLiteral("strListen=Listen"),
    QStringLiteral("strStopListening=Stop listening"),
    QStringLiteral("strSaveSound=Save as sound"),
    QStringLiteral("strSoundFiles=Sound files (*.wav)"),
    QStringLiteral("strSpeechModule=Listen"),
    QStringLiteral("strSpeechDataMissing=Listen needs the voices of espeak-ng (Debian package %1)"),
    QStringLiteral("strNoSoundServer=No sound server answered (%1): Listen cannot play here. Save as sound "
                   "still works."),
    QStringLiteral("strSpeechFailed=Listen failed: %1"),
    QStringLiteral("strSoundSaved=Saved as sound in %1"),
    QStringLiteral("strSoundNotSaved=Not saved as sound: %1"),
    QStringLiteral(
        "strVowelNote=Arabic is read better with its vowel marks: without them the voice guesses the "
        "short vowels of many words."),
};

TdmSpeech::TdmSpeech(QObject* parent) : DataModule(parent), m_messages(new TsmlMsgLangRes(this)) {
    setObjectName(QStringLiteral("dmSpeech"));
    m_messages->setObjectName(QStringLiteral("smlSpeechMessages"));
    m_messages->setIgnoreEmptyString(false);
    m_messages->setAutoCreateMode(false);
    m_messages->setAddBracket(false);
    m_messages->setMsgList(EnglishTexts);
}

void TdmSpeech::SetLangFileName(const QString& langFile) {
    m_messages->setLangFileName(langFile);
    // Active comes after the file name, so that the component starts with the right file; the
    // constructor does not set it.
    m_messages->setActive(true);
}

QString TdmSpeech::Text(const QString& name) const {
    // The equals sign belongs to the prefix so that a name matches whole: "strSpeechSample=" does
    // not find the line of strSpeechSampleEnglish. The rest of the line is returned, further
    // equals signs included; an unknown name gives an empty string.
    const QString prefix = name + QLatin1Char('=');
    for (const QString& line : m_messages->MsgList().lines())
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    return QString();
}
