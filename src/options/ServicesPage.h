#pragma once

#include "options/OptionsPage.h"
#include "settings/ServiceSettings.h"

#include <QPointer>

#include <memory>

class QLineEdit;
class TsmlMsgLangRes;

namespace Ui {
class ServicesPage;
}

// The options dialog's page of the translation services: which are used and in what order (a
// ticked list with move up and down), whether the next one is tried, each service's address and
// LibreTranslate's key, with a warning while that key would cross the network unencrypted. Its controls are
// named for the language file like the dialog's others.
class ServicesPage : public OptionsPage {
    Q_OBJECT
public:
    explicit ServicesPage(QWidget* parent = nullptr);
    ~ServicesPage() override;

    // The stored chain and web address; an unreadable key shows as an empty box that says so.
    void Load(const TParams& params, const SettingsFile& settings) override;
    // The services ticked, in the list's order; the key only when its box was changed.
    void Save(SettingsFile::Options& options) const override;
    // The Default button: the web service alone, the next one tried; the boxes keep their texts.
    void Reset() override;
    // A box that holds an address no service can have, or the page when no service is ticked.
    QWidget* Malformed(QString* message) override;

    // Its messages (name=English text), which the dialog's component `messages` holds.
    static QStringList MessageTexts();
    void SetMessages(TsmlMsgLangRes* messages);
    // The services' names (in the language the session words them in now) and the key box's note.
    void ApplyTexts();

private:
    void Show(const ServiceChain& chain, const QString& webAddress, bool keyUnreadable);
    ServiceSettings::Options Options() const;
    // The first box that holds an address no service can have, or null.
    QLineEdit* MalformedAddress() const;
    bool NoneChosen() const;
    void ShowOrder(const QList<ServiceChain::Service>& order);
    void Move(int step);
    void ShowKeyWarning();

    QString Text(const QString& name) const;
    void ShowKeyState();

    std::unique_ptr<Ui::ServicesPage> m_ui;
    QPointer<TsmlMsgLangRes> m_messages;
    bool m_keyUnreadable = false;
    QString m_shownKey;
};
