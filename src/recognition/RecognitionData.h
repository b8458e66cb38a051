#pragma once

#include "recognition/TextRecognition.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

// The engine's language models on disk, looked at without loading the module: the window asks
// before it offers the command anywhere, the module before each reading.
namespace RecognitionData {

// $TESSDATA_PREFIX when it is set, else Debian's folder of the models.
inline QString Folder() {
    const QString chosen = qEnvironmentVariable("TESSDATA_PREFIX");
    return chosen.isEmpty() ? QStringLiteral("/usr/share/tesseract-ocr/5/tessdata") : chosen;
}

// Empty when the models for `languages` are installed; else the Debian package that brings them.
inline QString MissingPackage(RecognitionLanguages languages) {
    const QDir folder(Folder());
    const auto missing = [&folder](const char* model) {
        return !QFileInfo(folder.filePath(QLatin1String(model) + QStringLiteral(".traineddata")))
                    .isReadable();
    };
    if (languages != RecognitionLanguages::English && missing("ara"))
        return QStringLiteral("tesseract-ocr-ara");
    if (languages != RecognitionLanguages::Arabic && missing("eng"))
        return QStringLiteral("tesseract-ocr-eng");
    return {};
}

} // namespace RecognitionData
