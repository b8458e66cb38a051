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
