#pragma once

#include "platform/application/remote_notifications.h"
#include "push/message.h"
#include "push/responses.h"
#include "push/store/location.h"

#include <QObject>

namespace push {

/// The push client. Its host starts it, and hands it the device token and the notifications; the
/// client then follows the application's life cycle by itself. No call waits for the service.
/// Main thread.
class Push {
public:
    Q_DISABLE_COPY_MOVE(Push)

    /// A payload in `launchOptions`, under `platform::kRemoteNotificationLaunchKey`, counts as
    /// opened when the application becomes active.
    static void startWithAppkey(const QString &appKey, const QVariantMap &launchOptions = {});

    static void registerForRemoteNotificationTypes(platform::NotificationTypes types);
    /// Does nothing before system version 8.
    static void registerRemoteNotificationAndUserNotificationSettings(
        const platform::UserNotificationSettings &settings);
    static void unregisterForRemoteNotifications();

    /// Registers the token or reports a launch, now and at each return to the foreground.
    static void registerDeviceToken(const QByteArray &token);

    /// In the foreground it shows an alert, whose button reports the click. Otherwise the click is
    /// reported when the application becomes active.
    static void didReceiveRemoteNotification(const QVariant &userInfo);
    /// For a host that shows notifications itself. The same one twice in a row is reported once.
    static void sendClickReportForRemoteNotification(const QVariant &userInfo);

    /// Requests carry it until a registration, launch or click report has succeeded.
    static void setLocation(const std::optional<Location> &location);
    static void setLogEnabled(bool enabled);
    /// Both are on at first.
    static void setBadgeClear(bool clear);
    static void setAutoAlert(bool show);
    /// Anything but a text that is not empty sets "App Store".
    static void setChannel(const QVariant &channel);

    static void getTags(const TagListResponse &response);
    /// `tags` is a text, or a list or `QSet<QString>` of at most 64. Each is cut to 50 bytes.
    static void addTag(const QVariant &tags, const TagChangeResponse &response = {});
    static void removeTag(const QVariant &tags, const TagChangeResponse &response = {});
    static void removeAllTags(const TagChangeResponse &response = {});

    static void addAlias(const QString &name, const QString &type, const Response &response = {});
    static void removeAlias(const QString &name, const QString &type,
                            const Response &response = {});

    /// The one instance, which follows the application's moves from its first use on.
    static Push &sharedInstance();

    /// What becoming active and resigning active run.
    void startApp();
    void stopApp();

    /// The notification that launched or woke the application, until it resigns active.
    const std::optional<PushMessage> &curMessage() const { return m_curMessage; }
    const QByteArray &curToken() const { return m_curToken; }
    /// Whether the token is being registered during this activation.
    bool tokenRegistering() const { return m_tokenRegistering; }

private:
    Push();

    QObject m_observer;
    /// The notification that opened or reached the application in this active period.
    std::optional<PushMessage> m_curMessage;
    std::optional<PushSession> m_curSession;
    QByteArray m_curToken;
    /// Whether the token has been handed in since the application last resigned.
    bool m_tokenRegistering = false;
    QString m_lastClickMsgId;
};

} // namespace push
