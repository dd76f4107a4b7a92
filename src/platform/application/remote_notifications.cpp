#include "platform/application/remote_notifications.h"

namespace platform {
namespace {

qint64 g_badgeNumber = 0;

NotificationRegistration &registration() {
    static auto &registration = *new NotificationRegistration;
    return registration;
}

} // namespace

void registerForRemoteNotifications(NotificationTypes types) {
    registration().isRegistered = true;
    registration().types = types;
}

void registerUserNotificationSettings(const UserNotificationSettings &settings) {
    registration().settings = settings;
}

void unregisterForRemoteNotifications() {
    registration().isRegistered = false;
    registration().types = {};
}

NotificationRegistration notificationRegistration() {
    return registration();
}

qint64 iconBadgeNumber() {
    return g_badgeNumber;
}

void setIconBadgeNumber(qint64 number) {
    g_badgeNumber = number;
}

} // namespace platform
