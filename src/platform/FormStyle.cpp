#include "platform/FormStyle.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {
// The forms are laid out for Tahoma's metrics: with a wider or taller stand-in, fixed-size labels
// clip their text. Where the system has no Tahoma, Debian's fonts-wine ships a metric clone. Only
// its regular face is taken: the clone's bold face barely differs at these sizes, while Qt's
// emboldened regular face reads as bold.
bool EnsureTahoma() {
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma"), Qt::CaseInsensitive))
        return true;
    return QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf")) >= 0;
}
} // namespace

QFont TahomaFont(int pixelHeight, bool bold) {
    static const bool tahomaKnown = EnsureTahoma();
    Q_UNUSED(tahomaKnown);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

void ApplyRootFormStyle(QWidget* form) {
    form->setFont(TahomaFont(12));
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
