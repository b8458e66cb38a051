#include "FormStyle.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

QFont TahomaFont(int pixelHeight, bool bold) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

void ApplyRootFormStyle(QWidget* form) {
    form->setFont(TahomaFont(12));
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
