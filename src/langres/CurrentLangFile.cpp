#include "langres/CurrentLangFile.h"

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

void CurrentLangFile::Choose(const QString& path, InterfaceLanguage::Digits digits) {
    SetName(path.isEmpty() ? QString::fromLatin1(EnglishFile) : path);
    InterfaceLanguage::Choose(path, digits);
}
