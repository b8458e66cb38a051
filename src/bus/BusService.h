#pragma once

#include <QDBusContext>
#include <QObject>
#include <QString>

class BusTarget;

// The window's object on the session bus: Show, Translate(s), TranslateSelection and ReadScreen, each
// answered at once; a refusal comes back as an error reply with its reason. TranslateText(s) ->
// (s translation, s service) is answered when the translation is done, so that neither the caller's
// call nor the window waits meanwhile; a failure is the error TranslationFailed.
class BusService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "example.zarnovel.Zarnovel")
public:
    enum class Registration { Registered, NoBus, Taken };

    explicit BusService(BusTarget& target, QObject* parent = nullptr);
    ~BusService() override;

    // Takes the bus name and puts this object on the bus. Taken: another window answers there.
    Registration Register();

public slots:
    void Show();
    void Translate(const QString& text);
    void TranslateSelection();
    void ReadScreen();
    QString TranslateText(const QString& text, QString& service);

private:
    void Answer(const QString& refusal);

    BusTarget& m_target;
    bool m_registered = false;
};
