#include "push/message.h"

#include "platform/clock.h"
#include "platform/data/text.h"
#include "push/utils.h"

namespace push {
namespace {

std::optional<QString> alertText(const QVariant &alert) {
    if (alert.typeId() == QMetaType::QVariantMap)
        return PushUtils::getStringFromDictionary(alert, "body");
    const auto text = platform::valueAs<QString>(alert);
    if (!text)
        outLog("error:apsAlert [%1]", alert);
    return text;
}

} // namespace

PushMessage::PushMessage(const QVariant &pushDictionary) : ts(platform::now()) {
    outLog("PushMessage dict [%1]", pushDictionary);
    msgId = PushUtils::getStringFromDictionary(pushDictionary, "d");
    const qint64 policy = PushUtils::getIntergerFromDictionary(pushDictionary, "p");
    if (policy >= 0 && policy <= qint64(ClickPolicy::Never))
        clickPolicy = ClickPolicy(policy);

    const QVariantMap aps = PushUtils::getDictionaryFromDictionary(pushDictionary, "aps");
    alert = alertText(aps.value("alert"));
    badge = PushUtils::integerIn(aps, "badge").value_or(0);
}

QString PushMessage::description() const {
    return QString("Message id [%1] alert [%2] badge [%3] p [%4]")
        .arg(msgId, alert.value_or(logText(QVariant())), QString::number(badge),
             QString::number(int(clickPolicy)));
}

bool PushSession::startSession() {
    if (m_startTime)
        outLog("startSession:warning:startTime is not nil!You must stop first!recreated!");
    m_startTime = platform::monotonicSeconds();
    return true;
}

bool PushSession::stopSession() {
    if (!m_startTime) {
        outLog("stopSession:error,startTime is nil!You must start first!return!");
        return false;
    }
    m_durationTime = platform::monotonicSeconds() - *m_startTime;
    m_startTime.reset();
    return true;
}

} // namespace push
