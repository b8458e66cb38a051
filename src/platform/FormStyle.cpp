#include "platform/FormStyle.h"

#include "platform/InterfaceFont.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {
// The forms are laid out for Tahoma's metrics: with a wider or taller stand-in, fixed-size labels
// clip their text. Where the system has no Tahoma, Debian's fonts-wine ships a metric clone. Only
// its regular face is taken: the clone's bold face barely differs at these sizes, while Qt's
// emboldened regular face reads as bold. The system's Tahoma is looked up by its name rather than
// in a copy of every family's name.
const QString Tahoma = QStringLiteral("Tahoma");

bool SystemHasTahoma() {
    return !QFontDatabase::styles(Tahoma).isEmpty();
}

bool EnsureTahoma() {
    return SystemHasTahoma() ||
           QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf")) >= 0;
}

// The relative luminance of the WCAG contrast formula.
double Luminance(const QColor& colour) {
    const auto linear = [](float channel) {
        return channel <= 0.04045f ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}
} // namespace

QFont TahomaFont(int pixelHeight, bool bold) {
    static const bool tahomaKnown = EnsureTahoma();
    Q_UNUSED(tahomaKnown);
    QFont font;
    font.setFamilies({Tahoma});
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

void ApplyRootFormStyle(QWidget* form) {
    form->setFont(InterfaceFont::WithLanguageLetters(TahomaFont(12)));
}

double ContrastRatio(const QColor& a, const QColor& b) {
    const double first = Luminance(a);
    const double second = Luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QColor ReadableOn(const QColor& described, const QColor& background) {
    constexpr double Readable = 4.5;
    const bool darkBackground = Luminance(background) < 0.18;
    QColor colour = described.toHsl();
    while (ContrastRatio(colour, background) < Readable) {
        const int lightness = colour.lightness() + (darkBackground ? 5 : -5);
        if (lightness < 0 || lightness > 255)
            return darkBackground ? QColor(Qt::white) : QColor(Qt::black);
        colour.setHsl(colour.hslHue(), colour.hslSaturation(), lightness);
    }
    return colour.toRgb();
}

// The window's palette, not the widget's: when the desktop's palette changes, the window hears
// of it before its children take the new colours.
void SetTextColour(QWidget* widget, const QColor& described) {
    const QPalette& window = widget->window()->palette();
    QPalette own;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        own.setColor(group, QPalette::WindowText,
                     ReadableOn(described, window.color(group, QPalette::Window)));
    widget->setPalette(own);
}

// Qt's styles draw the mark in the text colour on the base colour.
void SetCheckMarkColour(QWidget* button) {
    const QPalette& window = button->window()->palette();
    QPalette own = window;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        own.setColor(group, QPalette::Text, window.color(group, QPalette::Highlight));
    button->setPalette(own);
}

void CentreOver(QWidget* form, const QWidget* window) {
    QRect place(QPoint(), form->frameGeometry().size());
    place.moveCenter(window->frameGeometry().center());
    form->move(place.topLeft());
}

void CentreOnScreen(QWidget* form) {
    const QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect place(QPoint(), form->size());
    place.moveCenter(area.center());
    form->move(place.topLeft());
}
