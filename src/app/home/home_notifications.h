#pragma once

#include "platform/notifications.h"

/// The only way in which other screens change the main screen.
namespace app {

struct HomeNotification {
    QString name;
    /// The one entry of its user information.
    QString key;

    void post(const void *sender, const QString &value) const {
        platform::postNotification(name, sender, {{key, value}});
    }
};

/// Sets the switch by its label.
inline const HomeNotification kSwitchTextChange = {"text", "string"};
/// Sets the figure that the counter shows.
inline const HomeNotification kFigureChange = {"figure", "figure"};
/// Sets the background by its picture's name.
inline const HomeNotification kBackgroundChange = {"BGView", "str"};

inline const QString kSwitchOnText = QStringLiteral("无广告模式已开启");
inline const QString kSwitchOffText = QStringLiteral("开启无广告模式");

} // namespace app
