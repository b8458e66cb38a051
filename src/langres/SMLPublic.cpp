/*
 * Answers whether a component has a property by asking PropertyAccess.
 */
#include "langres/SMLPublic.h"

#include "platform/PropertyAccess.h"

bool HasProperty(const QObject* component, const QString& propName) {
    return PropertyAccess::HasProperty(component, propName);
}
