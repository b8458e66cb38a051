#include "recognition/PreparedImage.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The mean grey level, which lies between ground and ink, nearer the ground.
int meanLevel(const QImage& grey) {
    qint64 sum = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            sum += row[x];
    }
    const qint64 pixels = qint64(grey.width()) * grey.height();
    return pixels ? int(sum / pixels) : 255;
}

// Row by row, without a painter: the command line has no GUI application to paint with.
QImage withMargin(const QImage& grey, int margin) {
    QImage framed(grey.width() + 2 * margin, grey.height() + 2 * margin, QImage::Format_Grayscale8);
    framed.fill(255);
    for (int y = 0; y < grey.height(); ++y)
        std::memcpy(framed.scanLine(y + margin) + margin, grey.constScanLine(y), size_t(grey.width()));
    return framed;
}

} // namespace

QImage PreparedImage::DarkOnLight(const QImage& picture) {
    QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    if (meanLevel(grey) < 128)
        grey.invertPixels();
    return grey;
}

int PreparedImage::MedianLineHeight(const QImage& grey) {
    const int ink = meanLevel(grey) - 40;
    std::vector<int> runs;
    int run = 0;
    for (int y = 0; y <= grey.height(); ++y) {
        bool inked = false;
        if (y < grey.height()) {
            const uchar* row = grey.constScanLine(y);
            inked = std::any_of(row, row + grey.width(), [ink](uchar level) { return level < ink; });
        }
        if (inked) {
            ++run;
        } else if (run > 0) {
            runs.push_back(run);
            run = 0;
        }
    }
    if (runs.empty())
        return 0;
    std::nth_element(runs.begin(), runs.begin() + runs.size() / 2, runs.end());
    return runs[runs.size() / 2];
}

PreparedImage::PreparedImage(const QImage& picture) {
    QImage grey = DarkOnLight(picture);
    m_lineHeight = MedianLineHeight(grey);
    const qint64 scaledPixels = qint64(grey.width()) * grey.height() * 4;
    if (m_lineHeight > 0 && m_lineHeight < SmallLineHeight && scaledPixels <= MaxScaledPixels) {
        m_scale = 2;
        grey = grey.scaled(grey.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    m_image = withMargin(grey, Margin * m_scale);
}
