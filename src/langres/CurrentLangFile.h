#pragma once

#include <QString>

// The language file that every window reads its texts from, named as TsmlLangRes::LangFileName
// takes it. A window built later starts with it; an open window takes another one through its
// ApplyLangFile.
namespace CurrentLangFile {

inline constexpr char EnglishFile[] = "English.ini";

QString Name();
void SetName(const QString& name);

} // namespace CurrentLangFile
