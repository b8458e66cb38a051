#pragma once

#include <QString>

// The language file that every window reads its texts from, named as TsmlLangRes::LangFileName
// takes it. A window built later starts with it; an open window takes another one through its
// ApplyLangFile.
namespace InterfaceLanguage {

inline constexpr char EnglishFile[] = "English.ini";

QString FileName();
void SetFileName(const QString& name);

} // namespace InterfaceLanguage
