#pragma once

#include <QStringList>
#include <QVariantMap>

/// The other side of a share or a login: what WeChat, QQ and Weibo read from the pasteboards and
/// answer. It is written from their protocols, and uses none of the clients' code.
namespace support {

inline const QStringList kWechatSchemes = {"weixin"};
inline const QStringList kQQSchemes = {"mqq", "mqqapi", "mqqOpensdkSSoLogin", "mqqopensdkapiV2"};
inline const QStringList kWeiboSchemes = {"sinaweibo", "weibosdk", "weibosdk2.5"};

/// What the application has last left for each.
QVariantMap wechatRequest();
QVariantMap weiboRequest();
/// The query of a share's URL with its Base64 values decoded, and what is on the pasteboard.
QVariantMap qqRequest(const QString &url);

// Each leaves the answer on the pasteboard, where there is one, and returns the URL that announces
// it.

QString wechatShareAnswer(int result);
QString wechatLoginAnswer(const QString &query);
QString qqShareAnswer(const QString &query);
QString qqLoginAnswer(const QVariantMap &fields);
/// Answers the request that is on the pasteboard now.
QString weiboAnswer(int statusCode, QVariantMap fields = {});

} // namespace support
