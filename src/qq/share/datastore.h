#pragma once

#include "qq/share/message.h"
#include "qq/share/records.h"

namespace qq {

/// Who the application and its user are to QQ, in memory only, and the pasteboards that the two
/// programs share. A setter is false when its pasteboard could not be written. Main thread.
struct QQApiDatastore {
    static QQApiDatastore &instance();

    /// Whether QQ looks for a share's large data on the general pasteboard.
    static bool isQQSupportApiGeneralPastboard();

    /// Replaces the record with the same bundle identifier, or adds one.
    [[nodiscard]] static bool registerWithMetadata(const QQPluginMetadata &metadata);

    [[nodiscard]] static bool setAdItemArray(const QList<QQApiAdItem> &items);
    static QList<QQApiAdItem> getAdItemArray();

    [[nodiscard]] static bool setApiMessage(const QQApiMessage &message);
    static std::optional<QQApiMessage> getApiMessage();
    static void clearApiMessage();

    /// Writes to the pasteboard on which the installed QQ looks.
    [[nodiscard]] static bool setApiLargeData(const QVariantMap &data);
    static std::optional<QVariantMap> getApiLargeData();
    static std::optional<QVariantMap> getApiLargeDataByGeneralPastboard();
    static void clearApiLargeData();

    /// The scheme on which QQ answers a share.
    Text scheme;
    Text appId;
    Text openId;
    Text appName;
    Text uin;
    /// The access token, for the web share page.
    Text webviewToken;
};

} // namespace qq
