#pragma once

#include "recognition/TesseractEngine.h"
#include "recognition/TextRecognition.h"

#include <QObject>

#include <map>
#include <memory>
#include <mutex>

class PreparedImage;

// The recognition module's object: Debian's models through libtesseract, each set of models
// loaded on its first use and kept for the rest of the run.
class TesseractRecognition : public QObject, public TextRecognition {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TextRecognition_iid)
    Q_INTERFACES(TextRecognition)
public:
    // $TESSDATA_PREFIX when it is set, else Debian's folder of the models.
    static QString DataFolder();

    QString MissingData(RecognitionLanguages languages) override;
    RecognitionOutcome ReadFile(const QString& path, RecognitionLanguages languages,
                                const std::atomic<bool>* cancel) override;
    RecognitionOutcome ReadImage(const QImage& image, RecognitionLanguages languages,
                                 const std::atomic<bool>* cancel) override;

private:
    TesseractEngine* Engine(const QString& models, QString& error);
    // The engine of `models` with the picture set.
    TesseractEngine* EngineOn(const QString& models, const PreparedImage& prepared, QString& error);
    RecognitionOutcome Read(const PreparedImage& prepared, RecognitionLanguages languages,
                            const std::atomic<bool>* cancel);
    TesseractEngine::Status ReadText(const PreparedImage& prepared, RecognitionLanguages languages,
                                     QList<ReadWord>& words, const std::atomic<bool>* cancel, QString& error);
    // Reads again, with the Arabic model alone, each line that holds Arabic, and keeps the surer
    // reading of each.
    TesseractEngine::Status ReadArabicLines(TesseractEngine& arabic, QList<ReadWord>& words,
                                            const std::atomic<bool>* cancel);

    std::mutex m_mutex; // one recognition at a time
    std::map<QString, std::unique_ptr<TesseractEngine>> m_engines;
};
