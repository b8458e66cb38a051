#pragma once

#include "recognition/RecognitionLanguages.h"

#include <QString>
#include <QtPlugin>

#include <atomic>

class QImage;

// What a recognition gave. `text` holds the lines read, paragraphs apart by an empty line, in
// logical order and without direction marks; a number that could not be read for sure carries
// UncertainMark after it.
struct RecognitionOutcome {
    enum class Result { Read, NoText, NotAnImage, TooLarge, NoLanguageData, Cancelled, Failed };
    Result result = Result::Failed;
    QString text;
    QString detail; // NoLanguageData: the Debian package to install; Failed, NotAnImage: the cause
};

// The recognition module's interface (libtesseract with Debian's models). It lives in a module so
// that neither the window nor the command line maps libtesseract before the first recognition.
// The models are loaded on first use and kept. Calls may come from any thread, one at a time
// runs; `cancel`, when set from another thread, stops the running one soon.
class TextRecognition {
public:
    // Beyond it a picture is refused before it is decoded.
    static constexpr qint64 MaxPixels = qint64(100) * 1000 * 1000;
    // After a number that may be read wrongly.
    static constexpr char16_t UncertainMark = u'\u2753';

    virtual ~TextRecognition() = default;
    // Empty when the models for `languages` are installed; else the Debian package that brings them.
    virtual QString MissingData(RecognitionLanguages languages) = 0;
    virtual RecognitionOutcome ReadFile(const QString& path, RecognitionLanguages languages,
                                        const std::atomic<bool>* cancel) = 0;
    virtual RecognitionOutcome ReadImage(const QImage& image, RecognitionLanguages languages,
                                         const std::atomic<bool>* cancel) = 0;
};

#define TextRecognition_iid "example.zarnovel.TextRecognition/1"
Q_DECLARE_INTERFACE(TextRecognition, TextRecognition_iid)
