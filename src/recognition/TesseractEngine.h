#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class QImage;
namespace tesseract {
class TessBaseAPI;
}

// A word as the engine read it, in reading order.
struct ReadWord {
    QString text;
    float confidence = 0; // 0 to 100
    QRect box;            // in the picture the engine read
    bool startsLine = false;
    bool startsParagraph = false;
};

// One libtesseract instance with one set of models ("ara", "eng", "ara+eng"), loaded once and
// kept. It reads a prepared picture as one block of text (page segmentation 6), which reads a
// cropped area better than the default page layout.
class TesseractEngine {
public:
    enum class Status { Read, Cancelled, Failed };

    TesseractEngine(const QString& dataFolder, const QString& models);
    ~TesseractEngine();
    TesseractEngine(const TesseractEngine&) = delete;
    TesseractEngine& operator=(const TesseractEngine&) = delete;

    // False, with the engine's words in Error(), when the models could not be loaded.
    bool Ready() const { return m_ready; }
    QString Error() const { return m_error; }

    // Sets the picture for the reads that follow (the engine keeps a copy).
    void SetImage(const QImage& grey);
    // Reads the whole picture as one block of text, or `line` of it as one line, and appends
    // the words.
    Status ReadWords(QList<ReadWord>& words, const std::atomic<bool>* cancel);
    Status ReadLine(const QRect& line, QList<ReadWord>& words, const std::atomic<bool>* cancel);
    // Reads one area of the picture as a single line whose letters come from `allowed` alone.
    Status ReadArea(const QRect& area, const QString& allowed, ReadWord& read,
                    const std::atomic<bool>* cancel);

private:
    Status Recognise(const std::atomic<bool>* cancel);
    Status Collect(const QRect& area, QList<ReadWord>& words, const std::atomic<bool>* cancel);

    std::unique_ptr<tesseract::TessBaseAPI> m_api;
    bool m_ready = false;
    QString m_error;
    QRect m_whole;
};
