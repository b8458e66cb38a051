#include "recognition/PreparedImage.h"

#include <algorithm>
#include <array>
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

// The ground's level is the most common one, the ink's the darkest that a thousandth of the
// pixels reach.
void stretchToWhiteGround(QImage& grey) {
    std::array<qint64, 256> counts{};
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            ++counts[row[x]];
    }
    const int ground = int(std::max_element(counts.begin(), counts.end()) - counts.begin());
    const qint64 few = qint64(grey.width()) * grey.height() / 1000;
    int ink = 0;
    for (qint64 seen = counts[0]; ink < ground && seen <= few; seen += counts[++ink]) {
    }
    if (ground - ink < 32)
        return;
    std::array<uchar, 256> level{};
    for (int i = 0; i < 256; ++i)
        level[i] = uchar(std::clamp((i - ink) * 255 / (ground - ink), 0, 255));
    for (int y = 0; y < grey.height(); ++y) {
        uchar* row = grey.scanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            row[x] = level[row[x]];
    }
}

} // namespace

// The engine's threshold is found over the whole picture, margin included: a ground a little
// darker than the white margin would be taken for ink, so it is made white.
QImage PreparedImage::DarkOnLight(const QImage& picture) {
    QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    if (meanLevel(grey) < 128)
        grey.invertPixels();
    stretchToWhiteGround(grey);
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

PreparedImage::PreparedImage(const QImage& picture, bool mayScale) {
    QImage grey = DarkOnLight(picture);
    m_lineHeight = MedianLineHeight(grey);
    const qint64 scaledPixels = qint64(grey.width()) * grey.height() * 4;
    if (mayScale && m_lineHeight > 0 && m_lineHeight < SmallLineHeight && scaledPixels <= MaxScaledPixels) {
        m_scale = 2;
        grey = grey.scaled(grey.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    m_image = withMargin(grey, Margin * m_scale);
}
