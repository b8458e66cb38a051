#pragma once

#include "settings/ServiceSettings.h"

#include <QWidget>

#include <memory>

class QLineEdit;

namespace Ui {
class ServicesPage;
}

// The options dialog's page of the translation services: which are used and in what order (a
// ticked list with move up and down), whether the next one is tried, each service's address and
// LibreTranslate's key, with a warning while that key would cross the network unencrypted. Its controls are
// named for the language file like the dialog's others.
class ServicesPage : public QWidget {
    Q_OBJECT
public:
    explicit ServicesPage(QWidget* parent = nullptr);
    ~ServicesPage() override;

    // The stored chain and web address; an unreadable key shows as an empty box that says so.
    void Show(const ServiceChain& chain, const QString& webAddress, bool keyUnreadable);
    // The services ticked, in the list's order; the key only when its box was changed.
    ServiceSettings::Options Options() const;
    QString WebAddress() const;
    // The first box that holds an address no service can have, or null.
    QLineEdit* MalformedAddress() const;
    bool NoneChosen() const;
    // The Default button: the web service alone, the next one tried; the boxes keep their texts.
    void Reset();

private:
    void ShowOrder(const QList<ServiceChain::Service>& order);
    void Move(int step);
    void ShowKeyWarning();

    std::unique_ptr<Ui::ServicesPage> FUi;
    QString m_shownKey;
};
