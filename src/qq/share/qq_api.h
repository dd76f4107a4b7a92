#pragma once

#include "qq/share/message.h"
#include "qq/share/records.h"
#include "qq/share/requests.h"

/// The sender behind `QQShareClient`: what the installed QQ can do, and which way a message takes.
/// Main thread.
namespace qq::QQApi {

bool isQQInstalled();
bool isQQSupportApi();
bool isQQSupportQZoneShare();
bool isQQSupportApiForWallet();
bool isQQSupportAddFriend();
bool isQQSupportApiForWPA();
bool isQQSupportApiForGameConsortiumBindingGroup();
bool isQQSupportApiForDataLine();
bool isQQSupportQQGroupTribeShare();

/// Who is logged in, as the web share page and the share URLs tell QQ.
void registerQQConnectAppId(const Text &appId);
void registerQQConnectOpenId(const Text &openId);
void registerQQUin(const Text &uin);
void registerAccessToken(const Text &token);

/// Tells QQ the application's name and icons, and the scheme on which it takes answers.
void registerPluginWithId(const QString &scheme);

/// A task may keep the message, and mark it, until its preview has come.
QQApiSendResult sendMessage(const std::shared_ptr<QQApiMessage> &message);

/// Whether a link's title, description, preview and address are within what QQ takes; the reason
/// is logged when not.
bool checkQQApiURLMessage(const QQApiMessage &message);

/// The message in a URL from QQ. The source and the annotation are not looked at.
std::optional<QQApiMessage> handleOpenURL(const platform::RawUrl &url,
                                          const QString &sourceApplication = {},
                                          const QVariant &annotation = {});

/// A chat or group card, and a game's group binding, go by URLs of their own.
QQApiSendResult sendMessage_wpaAndGroupChat(const QQApiMessage &message);
QQApiSendResult sendMessage_GameConsortiumBindingGroup(const QQApiMessage &message);

/// Shows the service's page on why the object could not go to the favourites or the data line.
void showErrorWithWebView(const QQApiMessage &message);
/// Reports the share of the message's object, when it is of a kind that the service counts.
void cgiShareReportWithMessage(const QQApiMessage &message, int acttype, int reporttype,
                               int callsource);

QList<QQApiAdItem> getAdItemArray();
/// Asks, in the background, which of the numbers are online; the answer goes to `delegate`.
void getQQUinOnlineStatues(const QStringList &uins, std::weak_ptr<QQShareClientDelegate> delegate);

/// What a message gets when QQ is missing, or when it is too old to take it.
inline QQApiSendResult sendMessage_QQNotInstalledOrOld([[maybe_unused]] const QQApiMessage &message,
                                                       bool isOld) {
    return isOld ? QQApiSendResult::ApiUnsupported : QQApiSendResult::NotInstalled;
}

bool openQQApp();
QString getQQInstallURL();
/// Opens a group's card. The key alone finds the group when its number is empty.
bool joinGroup(const QString &groupNumber, const QString &key);

} // namespace qq::QQApi
