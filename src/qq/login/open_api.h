#pragma once

#include "qq/login/session_delegate.h"

namespace qq {

enum class AuthorizeState { Idle = 0, WaitingForQQ = 1, WebLogin = 2 };

/// Single sign-on and dialogs through the QQ and QZone applications, and the registry of the one
/// session that their replies are for. A request and its reply are dictionaries on a pasteboard,
/// announced by a URL. Main thread.
namespace OpenApi {

inline const QString kApiVersion = QStringLiteral("1.1");
inline const QString kSupportingMaxApiVersion = QStringLiteral("10.0");

/// Replies come on "tencent" + the id.
bool registerApp(const QString &appId);
/// Makes `session` the one that replies are for, in place of any other.
void registerApp(const QString &appId, const std::weak_ptr<TencentSessionDelegate> &delegate,
                 QQOAuth *session);
/// False, and nothing changes, when a newer session has registered since.
bool unRegisterApp(const QQOAuth *session);
/// Forgets the session delegate if it is this one.
void unRegisterAppSessionDelegate(const std::weak_ptr<TencentSessionDelegate> &delegate);
/// Forgets the session and both delegates.
void clearParam();

AuthorizeState tencentAuhorizeState();
void setTencentAuthorizeState(AuthorizeState state);

/// The generation of the installed application, up to 6 for QQ and 5 for QZone; 0 without it.
int qqVersion();
int qzoneVersion();
bool isQZoneInstalled();
bool isSupportGeneralPastboard();
bool isQZoneSupportGeneralPastboard();
/// Whether an application takes the URL's scheme.
bool canParseURL(const QString &url);
/// QZone offers no store page of its own.
inline QString getQZoneInstallUrl() {
    return {};
}

/// Hands a login to QQ, whose reply goes to `delegate`. When it cannot, the reason becomes the last
/// login error.
bool authorizeWithPermission(const QStringList &permissions,
                             std::weak_ptr<TencentLoginDelegate> delegate);

/// QZone's answer goes to the session delegate, under the command's name.
bool sendCommandToQZone(const QString &command, const QVariantMap &params);
bool shareWithQZoneWithData(const QVariantMap &params);
/// The request lies on the pasteboard that the system version calls for; the name is not used.
bool openQZoneWithCommand(quint32 command, const QString &pasteBoardName, const QVariantMap &data);
bool openQZoneWithCommandStr(const QString &command, const QString &pasteBoardName,
                             const QVariantMap &data);
bool openQZone();

bool canHandleOpenURL(const platform::RawUrl &url);
bool handleOpenURL(const platform::RawUrl &url);
/// Reads the reply that the URL announces, or passes the URL on to the session.
bool processMessage(const platform::RawUrl &url);

} // namespace OpenApi
} // namespace qq
