#include "support/JsonServiceStandIn.h"

#include "support/TestFiles.h"

void JsonServiceStandIn::enqueueTranslation(const QString& text) {
    m_service.enqueueRaw(m_answer(200, JsonObjectText(m_translationKey, text)));
}

void JsonServiceStandIn::enqueueError(int status, const QString& message) {
    m_service.enqueueRaw(m_answer(status, JsonObjectText("error", message)));
}

QByteArray JsonServiceStandIn::headerEnd() const {
    return "Host: 127.0.0.1:" + QByteArray::number(m_service.port()) +
           "\r\nAccept: application/json\r\nUser-Agent: Zarnovel\r\n\r\n";
}
