#pragma once

#include "platform/data/raw_url.h"
#include "wechat/text.h"

#include <QVariant>

namespace wechat {

/// The pasteboard type of everything that is exchanged with WeChat.
inline const QString kContentType = QStringLiteral("content");

/// The number that a value of WeChat's starts with, or 0. It saturates, so that a huge error code
/// cannot wrap round to success.
int intOf(const QVariant &value);

/// The dictionary in a pasteboard's content; nothing if that is absent or anything else.
std::optional<QVariantMap> dictionaryFromData(const Bytes &data);

/// The system, and the URLs that switch between applications. Main thread.
namespace WeChatApiUtil {

using Url = std::optional<platform::RawUrl>;

/// Whether the system version is 7 or later, where applications share only the general pasteboard.
bool isiOS7plus();
bool is2xScreen();

/// Binary property lists. Nothing for no input, or for one that is not a property list.
std::optional<QVariant> propertyListFromData(const Bytes &data);
Bytes dataFromPropertyList(const std::optional<QVariant> &propertyList);

/// "weixin://app/APPID/" and the command. Here and below: nothing without an app id, or for a text
/// that is no URL.
Url getWeChatUrl(const Text &appId, const QString &command = {});
/// "APPID://".
Url getAppUrl(const Text &appId);
Url getAppUrlWithPlatformId(const Text &appId, const QString &otherArgs = {});
/// Whether the URL starts with "APPID://" and `path`.
bool isAppOpenUrl(const platform::RawUrl &url, const Text &appId, const QString &path = {});

bool isWXAppSupportApi();
/// Whether "APPID://" opens. The system's question raises nothing here, so the two are one.
bool isAppInstalledWithCatchException(const Text &appId);
bool isAppInstalledWithoutCatchException(const Text &appId);
bool launchApp(const Text &appId);

/// The version that WeChat has published; else "1.0" if it is installed, and empty if not.
QString getSDKVersion();
/// Only what WeChat has published.
Text _internal_getSDKVersion();

/// Each gives nothing for an empty result.
Text EncodeBase64(const QString &text);
Text NsDataEncodeBase64(const QByteArray &bytes);
/// Reads whole groups of four only, and takes a character outside the alphabet for 0.
Bytes DecodeWithBase64(const QString &base64);
Text DecodeBase64(const QString &base64);

} // namespace WeChatApiUtil
} // namespace wechat
