#pragma once

#include "platform/InterfaceLanguage.h"

#include <QString>

// The language file that every window reads its texts from, named as TsmlLangRes::LangFileName
// takes it. A window built later starts with it; an open window takes another one through its
// ApplyLangFile.
namespace CurrentLangFile {

inline constexpr char EnglishFile[] = "English.ini";

QString Name();
void SetName(const QString& name);
// Makes the file at `path` the interface language: the windows built later and, through the
// language change it sends, the open ones read it, mirrored when it reads from the right.
void Choose(const QString& path, InterfaceLanguage::Digits digits);

} // namespace CurrentLangFile
