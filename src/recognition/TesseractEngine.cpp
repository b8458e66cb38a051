/*
 * Runs one libtesseract instance through a fixed order: the constructor loads the models, SetImage
 * hands over a picture, and the read methods then work on that picture or a part of it. Each read
 * sets its page mode and rectangle, runs Recognise, and takes the results only when that gives
 * Read. ReadLine and ReadArea put the single block mode back afterwards. Callers must see Ready()
 * true before they set a picture.
 */
#include "recognition/TesseractEngine.h"

#include <QImage>

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

namespace {

// The engine calls this while it recognises, with the pointer given as cancel_this; a null pointer
// means the read cannot be cancelled.
bool cancelled(void* flag, int) {
    const auto* cancel = static_cast<const std::atomic<bool>*>(flag);
    return cancel && cancel->load();
}

QString wordText(tesseract::ResultIterator& it) {
    // The engine returns a new[] array that the caller must free, or null.
    const std::unique_ptr<char[]> text(it.GetUTF8Text(tesseract::RIL_WORD));
    return text ? QString::fromUtf8(text.get()) : QString();
}

} // namespace

TesseractEngine::TesseractEngine(const QString& dataFolder, const QString& models)
    : m_api(std::make_unique<tesseract::TessBaseAPI>()) {
    // The engine's own notes ("Estimating resolution…") are not the user's business.
    m_api->SetVariable("debug_file", "/dev/null");
    const QByteArray folder = dataFolder.toLocal8Bit();
    const QByteArray language = models.toLatin1();
    // Init gives 0 on success. After a failure the object still exists, but with Ready() false and
    // the cause in m_error.
    m_ready = m_api->Init(folder.constData(), language.constData(), tesseract::OEM_LSTM_ONLY) == 0;
    if (!m_ready) {
        m_error = QStringLiteral("the models %1 in %2 cannot be loaded").arg(models, dataFolder);
        return;
    }
    m_api->SetVariable("debug_file", "/dev/null");
    m_api->SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
}

TesseractEngine::~TesseractEngine() {
    if (m_api)
        m_api->End();
}

void TesseractEngine::SetImage(const QImage& grey) {
    // One byte a pixel, so the picture must be 8-bit grey. The row length is passed apart from the
    // width because QImage pads rows to four bytes: a 10-pixel row takes 12.
    m_api->SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
    m_api->SetSourceResolution(300);
    // Kept to clip the areas asked for later, which may reach past the edge.
    m_whole = grey.rect();
}

TesseractEngine::Status TesseractEngine::Recognise(const std::atomic<bool>* cancel) {
    if (cancel && cancel->load())
        return Status::Cancelled;
    tesseract::ETEXT_DESC monitor;
    monitor.cancel = &cancelled;
    monitor.cancel_this = const_cast<std::atomic<bool>*>(cancel);
    const int failed = m_api->Recognize(&monitor);
    // Looked at again before the engine's result, so that a run stopped midway counts as
    // cancelled, neither as failed nor as a complete reading.
    if (cancel && cancel->load())
        return Status::Cancelled;
    return failed ? Status::Failed : Status::Read;
}

TesseractEngine::Status TesseractEngine::ReadWords(QList<ReadWord>& words, const std::atomic<bool>* cancel) {
    m_api->SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
    return Collect(m_whole, words, cancel);
}

TesseractEngine::Status TesseractEngine::ReadLine(const QRect& line, QList<ReadWord>& words,
                                                  const std::atomic<bool>* cancel) {
    m_api->SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    const Status status = Collect(line.intersected(m_whole), words, cancel);
    m_api->SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
    return status;
}

TesseractEngine::Status TesseractEngine::Collect(const QRect& area, QList<ReadWord>& words,
                                                 const std::atomic<bool>* cancel) {
    // Limits the next recognition to the area and drops the results of the last one; the picture
    // itself stays set.
    m_api->SetRectangle(area.x(), area.y(), area.width(), area.height());
    if (const Status status = Recognise(cancel); status != Status::Read)
        return status;
    const std::unique_ptr<tesseract::ResultIterator> it(m_api->GetIterator());
    // No words is still a successful read: the list is left as it was.
    if (!it || it->Empty(tesseract::RIL_WORD))
        return Status::Read;
    do {
        ReadWord word;
        word.text = wordText(*it);
        word.confidence = it->Confidence(tesseract::RIL_WORD);
        int left = 0, top = 0, right = 0, bottom = 0;
        it->BoundingBox(tesseract::RIL_WORD, &left, &top, &right, &bottom);
        // The engine's right and bottom lie one past the word, while QRect's corner points are
        // inclusive: left 10 and right 30 become columns 10 to 29, 20 wide. The box is in the
        // whole picture's coordinates even when only a part was read.
        word.box = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
        word.startsLine = it->IsAtBeginningOf(tesseract::RIL_TEXTLINE);
        word.startsParagraph = it->IsAtBeginningOf(tesseract::RIL_PARA);
        if (!word.text.isEmpty())
            words.append(word);
    } while (it->Next(tesseract::RIL_WORD));
    return Status::Read;
}

TesseractEngine::Status TesseractEngine::ReadArea(const QRect& area, const QString& allowed, ReadWord& read,
                                                  const std::atomic<bool>* cancel) {
    const QRect clipped = area.intersected(m_whole);
    m_api->SetPageSegMode(tesseract::PSM_SINGLE_LINE);
    // The whitelist stays in the engine until it is changed, so it is emptied below whatever the
    // status; otherwise later reads would be held to these characters too.
    m_api->SetVariable("tessedit_char_whitelist", allowed.toUtf8().constData());
    m_api->SetRectangle(clipped.x(), clipped.y(), clipped.width(), clipped.height());
    const Status status = Recognise(cancel);
    if (status == Status::Read) {
        const std::unique_ptr<char[]> text(m_api->GetUTF8Text());
        read.text = text ? QString::fromUtf8(text.get()).trimmed() : QString();
        read.confidence = float(m_api->MeanTextConf());
        read.box = clipped;
    }
    m_api->SetVariable("tessedit_char_whitelist", "");
    m_api->SetPageSegMode(tesseract::PSM_SINGLE_BLOCK);
    return status;
}
