#pragma once

#include "qq/share/message.h"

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

/// Tells QQ the application's name and icons, and the scheme on which it takes answers.
void registerPluginWithId(const QString &scheme);

/// A task may keep the message, and mark it, until its preview has come.
QQApiSendResult sendMessage(const std::shared_ptr<QQApiMessage> &message);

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
