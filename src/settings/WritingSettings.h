#pragma once

#include "core/ProfileFile.h"

#include <QList>
#include <QString>

// The settings of the writing aids, in section [Writing] of the settings file: spelling in the
// source pane (on unless switched off) with US or British English, the Latin letters of the
// Arabic side, and whether the result shows its vowel marks (the toggle beside it).
class WritingSettings {
public:
    struct Options {
        bool spelling = true;
        bool british = false;
        bool transliteration = false;
        friend bool operator==(const Options&, const Options&) = default;
    };

    explicit WritingSettings(QString fileName) : m_fileName(std::move(fileName)) {}

    Options Load() const;
    // The options page's part of the dialog's one write.
    static QList<ProfileFile::Entry> Entries(const Options& options);

    bool LoadVowelMarksShown() const;
    // Throws AppException when the file cannot be written.
    void SaveVowelMarksShown(bool shown) const;

private:
    QString m_fileName;
};
