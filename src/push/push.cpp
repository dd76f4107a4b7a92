#include "push/push.h"

#include "platform/application/lifecycle.h"
#include "platform/data/text.h"
#include "platform/device.h"
#include "platform/notifications.h"
#include "platform/resources.h"
#include "push/alert_view.h"
#include "push/installation.h"
#include "push/service/intermediate_logic.h"
#include "push/service/network_logic.h"
#include "push/service/request_queue.h"
#include "push/store/core_data.h"
#include "push/utils.h"

namespace push {
namespace {

PushInstallation &installation() {
    return PushInstallation::currentInstallation();
}

void showAlert(const PushMessage &message) {
    const QString table = "Localizable";
    PushAlertView::showWithTitle(
        platform::localized(table, "Notification"), message.alert.value_or(QString()),
        [message](int) { PushIntermediateLogic::prepareForClickReport(message); },
        platform::localized(table, "OK"));
}

} // namespace

Push &Push::sharedInstance() {
    static auto &instance = *new Push;
    return instance;
}

Push::Push() {
    platform::observe(platform::kDidBecomeActive, &m_observer, [this](auto &) { startApp(); });
    platform::observe(platform::kWillResignActive, &m_observer, [this](auto &) { stopApp(); });
    platform::observe(platform::kWillTerminate, &m_observer, [this](auto &) {
        stopApp();
        // A report that fails leaves its click in the cache, for the next launch to send.
        RequestQueue::shared().cancelAll();
        PushCoreData::sharedInstance().sync();
    });
}

void Push::startApp() {
    if (installation().badgeClear)
        platform::setIconBadgeNumber(0);
    if (!m_curToken.isEmpty() && !m_tokenRegistering)
        registerDeviceToken(m_curToken);

    if (!m_curMessage || !m_curMessage->isFromRudor())
        return PushNetworkLogic::sendClickMsgId({}, std::nullopt);
    if (m_curMessage->clickPolicy != ClickPolicy::Never)
        m_curSession.emplace(*m_curMessage).startSession();
    PushIntermediateLogic::prepareForClickReport(*m_curMessage);
}

void Push::stopApp() {
    if (m_curSession && m_curSession->stopSession()) {
        const PushMessage &message = m_curSession->message();
        PushCoreData::sharedInstance().saveMsgId(message.msgId, message.ts,
                                                 m_curSession->duration());
    }
    m_curMessage.reset();
    m_curSession.reset();
    m_tokenRegistering = false;
}

void Push::startWithAppkey(const QString &appKey, const QVariantMap &launchOptions) {
    Push &client = sharedInstance();
    installation().appKey = appKey;
    const QVariant payload = launchOptions.value(platform::kRemoteNotificationLaunchKey);
    if (payload.typeId() != QMetaType::QVariantMap)
        return outLog("launchOptions is nil or class [%1] not NSDictionary", classOf(payload));
    client.m_curMessage.emplace(payload);
    outLog("payload is [%1]", payload);
}

void Push::registerForRemoteNotificationTypes(platform::NotificationTypes types) {
    installation().registerRemoteNotificationTypes = types;
    platform::registerForRemoteNotifications(types);
}

void Push::registerRemoteNotificationAndUserNotificationSettings(
    const platform::UserNotificationSettings &settings) {
    if (platform::integerValue(platform::systemVersion()) < 8)
        return;
    platform::registerForRemoteNotifications();
    platform::registerUserNotificationSettings(settings);
}

void Push::unregisterForRemoteNotifications() {
    platform::unregisterForRemoteNotifications();
}

void Push::registerDeviceToken(const QByteArray &token) {
    sharedInstance().m_curToken = token;
    sharedInstance().m_tokenRegistering = true;
    PushIntermediateLogic::registerDeviceToken(token);
}

void Push::didReceiveRemoteNotification(const QVariant &userInfo) {
    const PushMessage &message = sharedInstance().m_curMessage.emplace(userInfo);
    if (!message.isFromRudor()) {
        return outLog(
            "didReceiveRemoteNotification return,because of userInfo did't have rudor msgid!");
    }
    if (platform::applicationState() != platform::ApplicationState::Active)
        return;
    outLog("msg incoming![%1]", message.description());
    if (installation().autoAlert)
        showAlert(message);
}

void Push::sendClickReportForRemoteNotification(const QVariant &userInfo) {
    const PushMessage message(userInfo);
    QString &lastClickMsgId = sharedInstance().m_lastClickMsgId;
    if (!message.isFromRudor() || message.msgId == lastClickMsgId)
        return outLog("Sorry,your rudor msg click has already being reported!");
    lastClickMsgId = message.msgId;
    PushIntermediateLogic::prepareForClickReport(message);
}

void Push::setLocation(const std::optional<Location> &location) {
    PushCoreData::sharedInstance().setLocation(location);
}

void Push::setLogEnabled(bool enabled) {
    PushUtils::setOpenLog(enabled);
}

void Push::setBadgeClear(bool clear) {
    installation().badgeClear = clear;
}

void Push::setAutoAlert(bool show) {
    installation().autoAlert = show;
}

void Push::setChannel(const QVariant &channel) {
    const QString text = platform::valueAs<QString>(channel).value_or(QString());
    installation().channel = text.isEmpty() ? kDefaultChannel : text;
}

void Push::getTags(const TagListResponse &response) {
    PushNetworkLogic::getTags(response);
}

void Push::addTag(const QVariant &tags, const TagChangeResponse &response) {
    PushNetworkLogic::addTag(tags, response);
}

void Push::removeTag(const QVariant &tags, const TagChangeResponse &response) {
    PushNetworkLogic::removeTag(tags, response);
}

void Push::removeAllTags(const TagChangeResponse &response) {
    PushNetworkLogic::removeAllTags(response);
}

void Push::addAlias(const QString &name, const QString &type, const Response &response) {
    PushNetworkLogic::addAlias(name, type, response);
}

void Push::removeAlias(const QString &name, const QString &type, const Response &response) {
    PushNetworkLogic::removeAlias(name, type, response);
}

} // namespace push
