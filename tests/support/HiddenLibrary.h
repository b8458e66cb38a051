#pragma once

#include <QString>

// Hides a library from this process as removing its Debian package would: in a private mount
// namespace, an overlay over the library's folder whose upper layer holds a whiteout for each
// of its files, so that the dynamic loader finds no such file. The rest of the machine is left
// alone. The process stays in the namespace for the rest of its run; call it before anything
// maps the library. Empty on success, otherwise why not.
QString HideLibraryInPrivateMounts(const QString& folder, const QString& soname);
