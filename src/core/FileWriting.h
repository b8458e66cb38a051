#pragma once

#include <QByteArray>
#include <QString>

// Whole-file writes that see every failure where it happens: each write (a short one included),
// the size, the flush to the disk, the close and the rename. A full disk or a file size limit
// that stops a write part-way leaves the file as it was. Each returns an empty text on success,
// else the system's words for what went wrong.
namespace FileWriting {

// Writes `bytes` to a new file beside `path` and renames it over `path` in one step; an existing
// file's permissions are kept. On failure `path` is untouched and nothing is left behind.
QString Replace(const QString& path, const QByteArray& bytes);

// As Replace, for a secret: the file may be read and written by its owner alone, from the moment
// it is made.
QString ReplacePrivate(const QString& path, const QByteArray& bytes);

// Rewrites the existing file `path`, which holds `before`, where it lies (for a folder that may
// not be written). On failure the old bytes are written back from the start and read back; when
// even that fails, the text says that the file may be damaged.
QString RewriteInPlace(const QString& path, const QByteArray& before, const QByteArray& after);

// Makes `folder` and the folders above it that are missing.
QString MakeFolder(const QString& folder);

} // namespace FileWriting
