#pragma once

#include <QStringList>

#include <optional>

/// The desktop has no remote-notification service and no icon badge. What the application asks of
/// them is recorded here, for a host that brings tokens and payloads of its own. Main thread.
namespace platform {

/// The launch option that holds the payload of the notification which started the application.
inline const QString kRemoteNotificationLaunchKey =
    QStringLiteral("UIApplicationLaunchOptionsRemoteNotificationKey");

enum class NotificationType { Badge = 1, Sound = 2, Alert = 4 };
Q_DECLARE_FLAGS(NotificationTypes, NotificationType)
Q_DECLARE_OPERATORS_FOR_FLAGS(NotificationTypes)

struct UserNotificationSettings {
    NotificationTypes types;
    QStringList categories;

    bool operator==(const UserNotificationSettings &) const = default;
};

/// What has been asked for so far.
struct NotificationRegistration {
    bool isRegistered = false;
    /// Those of the registration in force, if it named any.
    NotificationTypes types;
    std::optional<UserNotificationSettings> settings;
};

void registerForRemoteNotifications(NotificationTypes types = {});
void registerUserNotificationSettings(const UserNotificationSettings &settings);
/// The user notification settings stay.
void unregisterForRemoteNotifications();
NotificationRegistration notificationRegistration();

qint64 iconBadgeNumber();
void setIconBadgeNumber(qint64 number);

} // namespace platform
