#include "SMLPublic.h"

#include "PropertyAccess.h"

bool HasProperty(const QObject* component, const QString& propName) {
    return PropertyAccess::HasProperty(component, propName);
}
