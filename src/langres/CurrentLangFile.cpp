#include "langres/CurrentLangFile.h"

#include "langres/LangFileLookup.h"

#include <QFileInfo>

namespace {
QString& Current() {
    static QString name = QString::fromLatin1(CurrentLangFile::EnglishFile);
    return name;
}
} // namespace

QString CurrentLangFile::Name() {
    return Current();
}

void CurrentLangFile::SetName(const QString& name) {
    Current() = name;
}

// The components look a bare name up where the language files lie, and take a name with a
// folder as relative to the program folder; the language's description is read from its path.
void CurrentLangFile::Choose(const QString& path, InterfaceLanguage::Digits digits) {
    const QFileInfo file(path);
    SetName(path.isEmpty() ? QString::fromLatin1(EnglishFile) : file.isAbsolute() ? file.fileName() : path);
    InterfaceLanguage::Choose(path.isEmpty() ? path : LangFileLookup::Find(Name()), digits);
}
