#pragma once

#include "spelling/SpellChecker.h"

#include <QString>
#include <QStringList>

// The words a user added to one language's dictionary: one UTF-8 word a line in a file of the
// user's data folder. Each addition locks the file against other processes of the program, reads
// it again and replaces it in one step, so that two windows adding at once lose nothing and a
// failed write leaves the list as it was.
class PersonalWordList {
public:
    explicit PersonalWordList(QString path) : m_path(std::move(path)) {}

    QString Path() const { return m_path; }
    QStringList Read() const;
    // What went wrong when the folder or the file cannot be written.
    std::optional<SpellListFailure> Add(const QString& word) const;

private:
    QString m_path;
};
