#pragma once

#include "platform/storage/pasteboard.h"
#include "wechat/text.h"

#include <QVariantMap>

namespace platform {
struct Notification;
}

/// What happens when an application registers. Main thread.
namespace wechat {

namespace WeChatRegister {

/// Starts the statistics, and adds the application's entry to the pasteboard "wechat_register",
/// from which WeChat learns its name and icon. Other applications' entries stay. False without an
/// id.
bool registerApp(const Text &appId, const Text &description = {});

/// The name of the icon that suits the screen.
QString getIconString();

QString getRegisterPasteboardName();
/// The entries of all applications; nothing if the pasteboard holds no dictionary.
std::optional<QVariantMap> getRegisterDictionary(const platform::Pasteboard &board);
/// The application's entry, keeping its first launch from `oldAppDictionary`.
QVariantMap buildAppDictionary(const QString &appId, const QVariantMap &oldAppDictionary);

/// Starts the statistics with the app id, and reports each move into the background.
void startMetrics(const QString &appId);
void DidEnterBackground(const platform::Notification &notification);

} // namespace WeChatRegister

/// The client's own use of the statistics module.
namespace MetricsWX {

struct Instance {
    /// The statistics key of the registered app id.
    Text appkey;
};

/// Made on first use, and kept for the process.
Instance &getInstance();

/// The statistics key of an app id; nothing without one.
Text ConvertWXappkey(const Text &appId);
void startWithAppkey(const Text &appId);
/// Reports at once that the application has gone into the background.
void onBackground();

} // namespace MetricsWX
} // namespace wechat
