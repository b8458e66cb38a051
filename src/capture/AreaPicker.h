#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>

class ScreenOverlay;

// An area of the screen, chosen by the user: on X11 the screens are frozen under an overlay each,
// on which the user drags a rectangle (Escape cancels); on Wayland the desktop's own area picker
// through the XDG desktop portal; elsewhere nothing can be picked (Method::None).
class AreaPicker : public QObject {
    Q_OBJECT
public:
    enum class Method { Overlay, Portal, None };
    static Method Available();

    explicit AreaPicker(QObject* parent = nullptr);
    ~AreaPicker() override;

    // One of the signals follows; with Method::None at once, failed.
    void Pick();

signals:
    void picked(const QImage& area);
    void cancelled();
    void failed(const QString& reason);

private:
    void PickOnScreens();
    void CloseOverlays();

    QList<QPointer<ScreenOverlay>> m_overlays;
};
