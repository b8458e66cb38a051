#include "settings/IniAccess.h"

#include "core/IntegerText.h"
#include "core/ProfileFile.h"

bool IniGetBool(const QString& fileName, const QString& section, const QString& key) {
    return IniGetInteger(fileName, section, key) != 0;
}

qint32 IniGetInteger(const QString& fileName, const QString& section, const QString& key) {
    return ProfileTextToInt(IniGetString(fileName, section, key)).value_or(0);
}

QString IniGetString(const QString& fileName, const QString& section, const QString& key) {
    return ProfileFile(fileName).ReadString(section, key);
}

void IniPutBool(const QString& fileName, const QString& section, const QString& key, bool value) {
    IniPutString(fileName, section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniPutInteger(const QString& fileName, const QString& section, const QString& key, qint32 value) {
    IniPutString(fileName, section, key, QString::number(value));
}

void IniPutString(const QString& fileName, const QString& section, const QString& key, const QString& value) {
    ProfileFile(fileName).WriteString(section, key, value);
}
