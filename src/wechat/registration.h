#pragma once

#include "wechat/text.h"

/// What happens when an application registers. Main thread.
namespace wechat {

namespace WeChatRegister {

/// Starts the statistics, and adds the application's entry to the pasteboard "wechat_register",
/// from which WeChat learns its name and icon. Other applications' entries stay.
bool registerApp(const QString &appId, const Text &description = {});

/// The name of the icon that suits the screen.
QString getIconString();

} // namespace WeChatRegister

/// The client's own use of the statistics module.
namespace MetricsWX {

/// The statistics key of an app id.
QString ConvertWXappkey(const QString &appId);
void startWithAppkey(const QString &appId);
/// Reports at once that the application has gone into the background.
void onBackground();

} // namespace MetricsWX
} // namespace wechat
