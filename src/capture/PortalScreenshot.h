#pragma once

#include <QImage>
#include <QObject>
#include <QVariantMap>

// The desktop's own area picker through the XDG desktop portal (Wayland: GNOME, KDE, Sway with
// xdg-desktop-portal-wlr, Hyprland): Screenshot with interactive on, then the Request's Response
// signal, which names the picture's file.
class PortalScreenshot : public QObject {
    Q_OBJECT
public:
    static constexpr char Service[] = "org.freedesktop.portal.Desktop";
    static constexpr char Path[] = "/org/freedesktop/portal/desktop";
    static constexpr char Interface[] = "org.freedesktop.portal.Screenshot";

    // Whether a portal answers on the session bus.
    static bool Available();

    explicit PortalScreenshot(QObject* parent = nullptr);
    // Asks the portal; one of the signals follows.
    void Take();

signals:
    void taken(const QImage& picture);
    // The user cancelled, or the portal refused.
    void cancelled();
    void failed(const QString& reason);

private slots:
    void Response(uint response, const QVariantMap& results);

private:
    QString m_request;
};
