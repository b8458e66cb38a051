#pragma once

#include "core/ProfileFile.h"

#include <QList>
#include <QString>

// Section [Speech] of the settings file: how fast Listen speaks (words per minute) and which
// English voice reads the paragraphs that are not Arabic.
class SpeechSettings {
public:
    static constexpr int MinRate = 80;
    static constexpr int MaxRate = 450;
    static constexpr int DefaultRate = 175;
    enum class English { American, British };

    struct Options {
        int Rate = DefaultRate;
        English Variant = English::American;

        bool operator==(const Options&) const = default;
    };

    explicit SpeechSettings(QString fileName);

    // A missing or unreadable rate is the default, one out of range the nearest bound; any variant
    // but "en-gb" is American.
    Options Load() const;
    // The entries of one save, for the options dialog's one write.
    static QList<ProfileFile::Entry> Entries(const Options& options);
    // The engine's name of the variant's voice: "en-us" or "en-gb".
    static QString VoiceName(English variant);

private:
    QString m_fileName;
};
