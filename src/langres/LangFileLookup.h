#pragma once

#include <QString>
#include <QStringList>

// Where a language file named without a folder is found: beside the program (a portable copy),
// then in the installed data folder `share/zarnovel/` under the program's install prefix, then
// in `zarnovel/` of each XDG data folder. A name with a folder part is taken as it stands,
// relative to the program folder.
namespace LangFileLookup {

// The full path for `name`; beside the program when it is found nowhere (where a pass that
// may write creates it).
QString Find(const QString& name);

// The same rule over given folders, each ending in '/'.
QString FindIn(const QString& name, const QString& programFolder, const QStringList& dataFolders);

// The folders searched after the program folder, in order.
QStringList DataFolders();

} // namespace LangFileLookup
