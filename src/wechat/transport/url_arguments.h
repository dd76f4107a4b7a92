#pragma once

#include "wechat/text.h"

#include <QMap>

/// The ways in which values enter WeChat's URLs and come out of its replies.
namespace wechat {

/// Escapes all punctuation but "-._~".
QString wx_stringByEscapingForURLArgument(const QString &text);
/// Escapes only what may not stand in a URL at all, and leaves "%" alone.
QString wx_stringByEscapingForURLArgumentOnly(const QString &text);
/// Escapes all punctuation but "-._".
QString wx_stringByEncodeUrl(const QString &text);

/// Decodes, with "+" for a blank. Nothing for a broken escape.
Text wx_stringByUnescapingFromURLArgument(const QString &text);
/// Likewise, but also takes "\x" and "\X" for "%".
Text wx_stringByEncodeByJsonAndUrlEncode(const QString &text);

/// The values of a query by name, not decoded. A value ends at a further "=", the last of a name
/// wins, and an item without "=" is left out.
QMap<QString, QString> parseURLParams(const QString &query);

} // namespace wechat
