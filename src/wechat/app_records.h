#pragma once

#include "platform/storage/keyed_archive.h"
#include "wechat/text.h"

/// What WeChat knows of another application, in the form that its keyed archives hold. A key that
/// an archive lacks reads as absent, 0 or false.
namespace wechat {

/// One user's setting for an application.
struct AppSettingItem {
    static inline const QString kClassName = QStringLiteral("AppSettingItem");

    Text appID;
    Text openID;
    quint32 flag = 0;
    bool appAddedByUser = false;

    platform::ArchivedObject encode() const;
    static AppSettingItem decode(const platform::ArchivedObject &object);

    bool operator==(const AppSettingItem &) const = default;
};

struct AppRegisterInfo {
    static inline const QString kClassName = QStringLiteral("AppRegisterInfo");

    quint64 appInfoVer = 0;
    bool needUpdateInfo = false;
    bool needUpdateIcon = false;
    bool needUpdateWatermark = false;
    Text appName;
    Text appName4ZhTw;
    Text appName4EnUs;
    Text appID;
    Text appIdentifier;
    Text appDescription;
    Text appDescription4ZhTw;
    Text appDescription4EnUs;
    Text appInstallUrl;
    bool appAddedByUser = false;
    Text appIconUrl;
    Text appWatermarkUrl;
    quint32 lastUpdateInfoTime = 0;
    quint32 lastUpdateWatermarkTime = 0;
    quint32 lastUpdateIconTime = 0;
    Text appTypeList;
    Text appDevInfo;
    quint32 appInfoFlag = 0;
    quint32 appUpdateVersion = 0;
    bool appCanShowNew = false;
    bool isNewApp = false;
    Text appDownloadUrl;
    Text appDownloadUrlMD5;
    quint32 nextUpdateInfoTime = 0;
    /// Not archived.
    quint32 rankWeight = 0;

    QString description() const;

    platform::ArchivedObject encode() const;
    static AppRegisterInfo decode(const platform::ArchivedObject &object);

    bool operator==(const AppRegisterInfo &) const = default;
};

} // namespace wechat
