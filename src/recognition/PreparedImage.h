#pragma once

#include <QImage>

// A picture made ready for the engine: grey, dark text on a light ground (light text on a dark
// ground is inverted), text under about 20 pixels high scaled up twice (the engine misreads small
// letters far more often), and a light margin around it, which the engine needs to find letters at
// the edge.
class PreparedImage {
public:
    // Lines whose ink stands lower than this are scaled up first: a line of 20-pixel text stands
    // about 30 rows high with its ascenders, descenders and dots.
    static constexpr int SmallLineHeight = 32;
    // Scaling never makes a picture larger than this, so that memory stays bounded.
    static constexpr qint64 MaxScaledPixels = qint64(40) * 1000 * 1000;
    static constexpr int Margin = 12;

    // `mayScale` false keeps the picture's size whatever its text's.
    explicit PreparedImage(const QImage& picture, bool mayScale = true);

    const QImage& Image() const { return m_image; }
    int Scale() const { return m_scale; }
    // The typical height of a line of ink in the original picture; 0 with no ink.
    int LineHeight() const { return m_lineHeight; }

    // The grey picture of `picture`, inverted when its ground is dark.
    static QImage DarkOnLight(const QImage& picture);
    // The median height of the runs of rows that hold ink.
    static int MedianLineHeight(const QImage& grey);

private:
    QImage m_image;
    int m_scale = 1;
    int m_lineHeight = 0;
};
