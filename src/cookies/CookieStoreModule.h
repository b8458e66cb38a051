#pragma once

#include "translation/CookieStore.h"

#include <QObject>

// The cookies' module object, made when an answer first sets a cookie.
class CookieStoreModule : public QObject, public CookieStoreMaker {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID CookieStoreMaker_iid)
    Q_INTERFACES(CookieStoreMaker)
public:
    std::unique_ptr<CookieStore> NewStore() override;
};
