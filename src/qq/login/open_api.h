#pragma once

#include "qq/core/url_text.h"
#include "qq/login/session_delegate.h"

namespace qq {

enum class AuthorizeState { Idle = 0, WaitingForQQ = 1, WebLogin = 2 };

/// Single sign-on and dialogs through the QQ and QZone applications, and the registry of the one
/// session that their replies are for. A request and its reply are dictionaries on a pasteboard,
/// announced by a URL. Main thread.
namespace OpenApi {

inline const QString kApiVersion = QStringLiteral("1.1");
inline const QString kSupportingMaxApiVersion = QStringLiteral("10.0");

inline QString getApiVersion() {
    return kApiVersion;
}
inline QString getSupportingMaxApiVersion() {
    return kSupportingMaxApiVersion;
}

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
/// login error. Only a first call, 1, is handed on.
bool authorizeWithPermission(const QStringList &permissions,
                             std::weak_ptr<TencentLoginDelegate> delegate, int firstCall = 1);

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
/// Reads the reply that the URL announces, or passes the URL on to the session. False for a URL
/// on another scheme than the registered one.
bool processMessage(const platform::RawUrl &url);

// The steps beneath.

/// The type under which requests and replies lie on the general pasteboard: "com.tencent." and the
/// registered scheme.
QString getGeneralPastboardNameKey();
/// Leaves the archived dictionary on the named board, or on a new one with a name of its own, and
/// gives that name; nothing if it could not be written.
Text saveDictionary(const QVariantMap &dictionary, const Text &pasteboardName = {});
/// Likewise on the general pasteboard, under `getGeneralPastboardNameKey`, which it gives.
Text saveDictionaryByGeneralPastboard(const QVariantMap &dictionary);
/// A reply may hold a token, so each of these takes what it reads off the pasteboard.
std::optional<QVariantMap> getDictionaryFromPasteBoard(const QString &name);
std::optional<QVariantMap> getDictionaryFromGeneralPasteBoard(const QString &type);
/// Leaves a login request for QQ and opens QQ on it. QQ knows only the command 0; the name is not
/// used.
bool openQQWithCommand(quint32 command, const QString &pasteBoardName, const QVariantMap &data);

/// A login's answer, given to the registered session and then to whom waits for the login.
void processMessage_Auth(std::optional<QVariantMap> reply);
/// A story's answer, and that of any other dialog by its name, given to the session delegate.
void processMessage_Share(const QVariantMap &reply);
void processMessage_Other(const QVariantMap &reply, const QString &msgTypeStr);

using qq::dictionaryByParseUrlFromSeparator;

} // namespace OpenApi
} // namespace qq
