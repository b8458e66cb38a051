/*
 * Keeps one program-wide file name in a function-local static, built on first use.
 */
#include "langres/InterfaceLanguage.h"

namespace {
QString& Current() {
    static QString name = QString::fromLatin1(InterfaceLanguage::EnglishFile);
    return name;
}
} // namespace

QString InterfaceLanguage::FileName() {
    return Current();
}

void InterfaceLanguage::SetFileName(const QString& name) {
    Current() = name;
}
