#pragma once

#include "qq/share/message.h"

/// Between messages and the URLs that carry them. Main thread.
namespace qq::QQApiMessageAndUrlConverter {

/// The URL that takes the message to QQ. Whatever is too large for it goes on the pasteboard.
/// Nothing when the object breaks a limit or is of a kind that has no URL, or when the pasteboard
/// cannot be written. `withControlFlag` adds the object's `cflag` to a share.
Url urlWithMessage(const QQApiMessage &message, bool withControlFlag = false);

/// The request or the answer in a URL from QQ or from the web share page.
std::optional<QQApiMessage> messageWithUrl(const platform::RawUrl &url);
/// As above, for a URL that only says that its message waits on the pasteboard.
std::optional<QQApiMessage> messageWithUrlUsedClipboard(const platform::RawUrl &url);

} // namespace qq::QQApiMessageAndUrlConverter
