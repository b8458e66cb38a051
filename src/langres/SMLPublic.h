#pragma once

#include <QString>

class QObject;

// True when the component has a published property of that name (its class's own or one of its
// ancestors'); letters of the name are compared without regard to case.
bool HasProperty(const QObject* component, const QString& propName);
