#pragma once

#include "core/ProfileFile.h"
#include "recognition/RecognitionLanguages.h"

#include <QList>
#include <QString>

// The recognition's options (section "Recognition" of the settings file): Languages, "ar", "en"
// or "both", the models that read a picture; TranslateAtOnce, whether a text read from a picture
// or the screen is translated as soon as it is in the source pane. A missing or unknown value
// reads as the default.
struct RecognitionOptions {
    using Languages = RecognitionLanguages;
    Languages ReadLanguages = Languages::Both;
    bool TranslateAtOnce = true;

    bool operator==(const RecognitionOptions&) const = default;
};

class RecognitionSettings {
public:
    explicit RecognitionSettings(QString fileName) : m_fileName(std::move(fileName)) {}

    RecognitionOptions Load() const;
    // The entries of one write, for the options dialog's.
    static QList<ProfileFile::Entry> Entries(const RecognitionOptions& options);

private:
    QString m_fileName;
};
