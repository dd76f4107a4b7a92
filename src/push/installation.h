#pragma once

#include "platform/application/remote_notifications.h"
#include "push/store/location.h"

#include <QVariantMap>

namespace push {

inline const QString kDefaultChannel = QStringLiteral("App Store");

/// This installation, as the host has described it in this launch. Main thread.
class PushInstallation {
public:
    static PushInstallation &currentInstallation();
    Q_DISABLE_COPY_MOVE(PushInstallation)

    std::optional<QString> appKey;
    QString channel = kDefaultChannel;
    platform::NotificationTypes registerRemoteNotificationTypes;
    /// Whether becoming active clears the icon's badge.
    bool badgeClear = true;
    /// Whether a notification that arrives in the foreground is shown.
    bool autoAlert = true;

    /// These three are kept for the host, and never sent.
    QStringList tags;
    QVariantMap alias;
    qint64 badge = 0;

    /// In hexadecimal. Until one is set, it is the one that an earlier launch registered.
    std::optional<QString> deviceToken() const;
    void setDeviceToken(const QString &token) { m_deviceToken = token; }
    void setDeviceTokenData(const QByteArray &data);

    /// The "header" of a request. `ts` is in seconds since 1970.
    QVariantMap headerDictionaryWithTs(std::optional<double> ts,
                                       const std::optional<Location> &location) const;
    /// The same at the present time.
    QVariantMap headerDictionaryWithLocation(const std::optional<Location> &location) const;

private:
    PushInstallation() = default;

    QString m_deviceToken;
};

} // namespace push
