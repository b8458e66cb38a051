/*
 * Takes a file or picture through checks, preparation, one or more readings and a check of the
 * numbers to the joined text. ReadFile decodes and hands on to ReadImage, which takes the lock and
 * calls Read; Read gets the words from ReadText, has ArabicDigits check them and joins them.
 * Engines are kept in m_engines by model name and hold the last picture set, so they are used only
 * under that lock. Every engine in one pass gets the same prepared picture, so boxes found by one
 * are valid for another.
 */
#include "recognition/TesseractRecognition.h"

#include "recognition/ArabicDigits.h"
#include "recognition/PreparedImage.h"
#include "recognition/RecognisedText.h"
#include "recognition/RecognitionData.h"

#include <QImage>
#include <QImageReader>

#include <algorithm>

namespace {

using Result = RecognitionOutcome::Result;

// These strings are both the model names given to the engine and the keys of m_engines, so
// "ara+eng" is an engine of its own beside "ara" and "eng".
const QString Arabic = QStringLiteral("ara");
const QString English = QStringLiteral("eng");
const QString Both = QStringLiteral("ara+eng");

// A Latin word the engine is this sure of means the text holds English, not junk from Arabic
// letters read as Latin ones.
constexpr float SureLatinConfidence = 80;

bool holdsSureLatinWord(const QList<ReadWord>& words) {
    return std::any_of(words.begin(), words.end(), [](const ReadWord& word) {
        // One letter is too little to go by: "A" at 95 does not count, "PDF" at 80 does.
        return word.confidence >= SureLatinConfidence && word.text.size() >= 2 &&
               RecognisedText::HasLatinLetter(word.text) && !RecognisedText::HasArabicLetter(word.text);
    });
}

float meanConfidence(const QList<ReadWord>& words) {
    float sum = 0;
    for (const ReadWord& word : words)
        sum += word.confidence;
    // An empty reading counts as 0, so in ReadArabicLines it cannot beat the reading it is
    // compared with.
    return words.isEmpty() ? 0 : sum / float(words.size());
}

RecognitionOutcome outcomeOf(TesseractEngine::Status status, const QString& error) {
    switch (status) {
    case TesseractEngine::Status::Cancelled:
        return {Result::Cancelled, {}, {}};
    case TesseractEngine::Status::Failed:
        return {Result::Failed, {}, error};
    case TesseractEngine::Status::Read:
        break;
    }
    return {Result::Read, {}, {}};
}

} // namespace

QString TesseractRecognition::DataFolder() {
    return RecognitionData::Folder();
}

QString TesseractRecognition::MissingData(RecognitionLanguages languages) {
    return RecognitionData::MissingPackage(languages);
}

// The size is read from the file's header first: a picture beyond the limit is never decoded.
RecognitionOutcome TesseractRecognition::ReadFile(const QString& path, RecognitionLanguages languages,
                                                  const std::atomic<bool>* cancel) {
    QImageReader reader(path);
    if (!reader.canRead())
        return {Result::NotAnImage, {}, reader.errorString()};
    const QSize size = reader.size();
    // Some formats do not tell their size before decoding; those pass here, are held by the
    // allocation limit below (381 + 1 = 382 MiB, set for every QImageReader in the process) and
    // are measured again in ReadImage.
    if (size.isValid() && qint64(size.width()) * size.height() > MaxPixels)
        return {Result::TooLarge, {}, {}};
    // Four bytes a pixel at the limit, and no more.
    QImageReader::setAllocationLimit(int(MaxPixels * 4 / (1024 * 1024)) + 1);
    QImage image;
    if (!reader.read(&image))
        return {Result::NotAnImage, {}, reader.errorString()};
    return ReadImage(image, languages, cancel);
}

RecognitionOutcome TesseractRecognition::ReadImage(const QImage& image, RecognitionLanguages languages,
                                                   const std::atomic<bool>* cancel) {
    if (image.isNull())
        return {Result::NotAnImage, {}, {}};
    if (qint64(image.width()) * image.height() > MaxPixels)
        return {Result::TooLarge, {}, {}};
    if (const QString package = MissingData(languages); !package.isEmpty())
        return {Result::NoLanguageData, {}, package};
    // Held until the return, through a second Read too, because the engines and the pictures set
    // in them are shared between calls.
    const std::lock_guard<std::mutex> lock(m_mutex);
    const PreparedImage prepared(image);
    // Without a row of ink there is nothing to read, so no models are loaded for a blank picture.
    if (prepared.LineHeight() == 0)
        return {Result::NoText, {}, {}};
    // Only NoText from a scaled picture leads to a second try, with the picture prepared anew at
    // its own size; a cancelled or failed reading is returned as it is.
    const RecognitionOutcome outcome = Read(prepared, languages, cancel);
    // Now and then the engine finds nothing at all in a scaled picture that it reads at its own size.
    if (outcome.result == Result::NoText && prepared.Scale() > 1)
        return Read(PreparedImage(image, false), languages, cancel);
    return outcome;
}

TesseractEngine* TesseractRecognition::Engine(const QString& models, QString& error) {
    // Makes an empty entry on the first request for these models. The map owns the engine; callers
    // get a plain pointer.
    std::unique_ptr<TesseractEngine>& engine = m_engines[models];
    if (!engine)
        engine = std::make_unique<TesseractEngine>(DataFolder(), models);
    if (!engine->Ready()) {
        error = engine->Error();
        // Emptied, so that the next request tries to load the models again instead of meeting the
        // same failed engine.
        engine.reset();
        return nullptr;
    }
    return engine.get();
}

TesseractEngine* TesseractRecognition::EngineOn(const QString& models, const PreparedImage& prepared,
                                                QString& error) {
    TesseractEngine* engine = Engine(models, error);
    // Set on each call, since a kept engine may still hold the picture of an earlier recognition.
    if (engine)
        engine->SetImage(prepared.Image());
    return engine;
}

// With both languages, the text is read with both models first. Both models on Arabic add Latin
// junk and the Arabic model alone turns Latin words into junk: so when the text holds no English
// word for sure it is read again with the Arabic model alone, and otherwise each line of Arabic
// is, and the surer of its two readings is kept.
TesseractEngine::Status TesseractRecognition::ReadText(const PreparedImage& prepared,
                                                       RecognitionLanguages languages, QList<ReadWord>& words,
                                                       const std::atomic<bool>* cancel, QString& error) {
    const QString first = languages == RecognitionLanguages::Arabic    ? Arabic
                          : languages == RecognitionLanguages::English ? English
                                                                       : Both;
    TesseractEngine* engine = EngineOn(first, prepared, error);
    if (!engine)
        return TesseractEngine::Status::Failed;
    TesseractEngine::Status status = engine->ReadWords(words, cancel);
    // With one language chosen, the first reading is the final one.
    if (status != TesseractEngine::Status::Read || first != Both)
        return status;
    TesseractEngine* arabic = EngineOn(Arabic, prepared, error);
    if (!arabic)
        return TesseractEngine::Status::Failed;
    if (!holdsSureLatinWord(words)) {
        // ReadWords appends, so the mixed reading must go first or the text would appear twice.
        words.clear();
        return arabic->ReadWords(words, cancel);
    }
    return ReadArabicLines(*arabic, words, cancel);
}

TesseractEngine::Status TesseractRecognition::ReadArabicLines(TesseractEngine& arabic, QList<ReadWord>& words,
                                                              const std::atomic<bool>* cancel) {
    // The result is gathered apart and replaces `words` only at the end, so the ranges from Lines
    // stay valid and a cancelled pass leaves the first reading whole.
    QList<ReadWord> lines;
    for (const auto& [first, end] : RecognisedText::Lines(words)) {
        const QList<ReadWord> line = words.mid(first, end - first);
        if (!RecognisedText::HasArabicLetter(RecognisedText::Join(line))) {
            lines += line;
            continue;
        }
        // Starts null, and uniting a null box with a word's gives the word's. The 4 pixels added
        // around the line keep its edge strokes inside; ReadLine clips what falls outside the
        // picture.
        QRect box;
        for (const ReadWord& word : line)
            box = box.united(word.box);
        QList<ReadWord> again;
        if (const auto status = arabic.ReadLine(box.adjusted(-4, -4, 4, 4), again, cancel);
            status != TesseractEngine::Status::Read)
            return status;
        // A tie keeps the first reading: 82 against 82 changes nothing, 83 replaces the line. As
        // an empty second reading has mean 0, it ends here too, and first() below always has a
        // word.
        if (meanConfidence(again) <= meanConfidence(line)) {
            lines += line;
            continue;
        }
        // Read by itself, the line says nothing about its place in the text, so the paragraph flag
        // comes from the first reading. The other words' flags are cleared so that Lines and Join
        // still see one line.
        again.first().startsLine = true;
        again.first().startsParagraph = line.first().startsParagraph;
        for (qsizetype i = 1; i < again.size(); ++i)
            again[i].startsLine = again[i].startsParagraph = false;
        lines += again;
    }
    words = lines;
    return TesseractEngine::Status::Read;
}

RecognitionOutcome TesseractRecognition::Read(const PreparedImage& prepared, RecognitionLanguages languages,
                                              const std::atomic<bool>* cancel) {
    QList<ReadWord> words;
    QString error;
    TesseractEngine::Status status = ReadText(prepared, languages, words, cancel, error);
    if (status == TesseractEngine::Status::Read && languages != RecognitionLanguages::English) {
        // The check needs the English model even when only Arabic was asked for, and the same
        // prepared picture, since it reads at the words' boxes.
        if (TesseractEngine* western = EngineOn(English, prepared, error))
            status = ArabicDigits::Check(*western, words, cancel);
        else
            status = TesseractEngine::Status::Failed;
    }
    RecognitionOutcome outcome = outcomeOf(status, error);
    if (outcome.result != Result::Read)
        return outcome;
    outcome.text = RecognisedText::Join(words);
    // Words that are blank once trimmed leave no text; this NoText is what lets ReadImage try
    // again unscaled.
    if (outcome.text.isEmpty())
        outcome.result = Result::NoText;
    return outcome;
}
