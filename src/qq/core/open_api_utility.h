#pragma once

#include "qq/core/url_text.h"

/// What every exchange with the QQ and QZone applications needs.
namespace qq::QQOpenApiUtility {

bool canOpenURL(const QString &url);
/// Opens the URL with the client's version added as "sdkv".
bool openURL(const platform::RawUrl &url);

bool isNewQQBrowserInstall();
bool isOldQQBrowserInstall();

QString base64EncodedStringWithData(const QByteArray &data);
QString base64EncodedStringWithUTF8String(const QString &text);
/// Passes over characters outside the alphabet. Nothing unless whole groups of four remain.
Bytes dataWithBase64EncodedString(const QString &text);
/// Nothing for an absent text, for bad Base64 and for bytes that are not UTF-8.
Text UTF8StringWithBase64String(const Text &text);

/// The address at which the presence service tells which of these QQ numbers are online.
QString urlStringWithQQUinsArray(const QStringList &uins);
/// "YES" or "NO" by QQ number, from that service's answer.
Query dictionaryWithReturnString(const QString &answer, const QStringList &uins);

} // namespace qq::QQOpenApiUtility
