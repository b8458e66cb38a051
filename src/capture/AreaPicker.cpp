/*
 * Lets the user pick an area of the screen by the way the platform allows, and reports the outcome
 * in one of three signals. Pick asks Available on each call, then either opens one ScreenOverlay
 * per screen or hands the job to a PortalScreenshot, whose signals it passes on. The overlays have
 * no parent, so m_overlays is the only hold on them and CloseOverlays must run on each way out.
 */
#include "capture/AreaPicker.h"

#include "capture/PortalScreenshot.h"
#include "capture/ScreenOverlay.h"

#include <QGuiApplication>
#include <QScreen>

AreaPicker::Method AreaPicker::Available() {
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb"))
        return Method::Overlay;
    if (platform.startsWith(QLatin1String("wayland")) && PortalScreenshot::Available())
        return Method::Portal;
    return Method::None;
}

AreaPicker::AreaPicker(QObject* parent) : QObject(parent) {}

AreaPicker::~AreaPicker() {
    CloseOverlays();
}

void AreaPicker::Pick() {
    switch (Available()) {
    case Method::Overlay:
        PickOnScreens();
        return;
    case Method::Portal: {
        auto* portal = new PortalScreenshot(this);
        connect(portal, &PortalScreenshot::taken, this, &AreaPicker::picked);
        connect(portal, &PortalScreenshot::cancelled, this, &AreaPicker::cancelled);
        connect(portal, &PortalScreenshot::failed, this, &AreaPicker::failed);
        // The portal object serves one pick. It is deleted from the event loop and not at once, as
        // it is still inside its own signal.
        connect(portal, &PortalScreenshot::taken, portal, &QObject::deleteLater);
        connect(portal, &PortalScreenshot::cancelled, portal, &QObject::deleteLater);
        connect(portal, &PortalScreenshot::failed, portal, &QObject::deleteLater);
        portal->Take();
        return;
    }
    case Method::None:
        break;
    }
    emit failed(QGuiApplication::platformName());
}

// Every screen is grabbed before any overlay shows, so that none shows another's overlay.
void AreaPicker::PickOnScreens() {
    // Overlays left from an earlier pick go first, so that the list holds one set only.
    CloseOverlays();
    QList<std::pair<QScreen*, QImage>> frozen;
    for (QScreen* screen : QGuiApplication::screens())
        frozen.append({screen, screen->grabWindow(0).toImage()});
    for (const auto& [screen, picture] : frozen) {
        auto* overlay = new ScreenOverlay(screen, picture);
        m_overlays.append(overlay);
        connect(overlay, &ScreenOverlay::chosen, this, [this](const QImage& area) {
            // One answer ends the pick on all the screens. The overlay that sent it is closed here
            // too, but WA_DeleteOnClose deletes it later, so its handler can still return.
            CloseOverlays();
            if (area.isNull())
                emit cancelled();
            else
                emit picked(area);
        });
        connect(overlay, &ScreenOverlay::cancelled, this, [this] {
            CloseOverlays();
            emit cancelled();
        });
        overlay->show();
    }
    if (!m_overlays.isEmpty()) {
        // The keyboard can be grabbed by one widget only: the first overlay gets Escape for them
        // all, whichever screen the mouse is on.
        m_overlays.constFirst()->activateWindow();
        m_overlays.constFirst()->grabKeyboard();
    }
}

void AreaPicker::CloseOverlays() {
    for (const QPointer<ScreenOverlay>& overlay : m_overlays)
        if (overlay) {
            overlay->releaseKeyboard();
            overlay->close();
        }
    m_overlays.clear();
}
