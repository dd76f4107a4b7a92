#pragma once

#include "platform/error.h"
#include "qq/core/url_text.h"
#include "qq/share/message.h"

/// The addresses of the web share pages, and the callback address with which they end.
namespace qq {

using PageAddress = tl::expected<QString, QQApiSendResult>;

/// The plain page, which shares only links.
PageAddress webShareAddress(const QQApiMessage &message);
/// The richer page, which also shares texts and pictures and talks back through a bridge.
PageAddress sdkWebShareAddress(const QQApiMessage &message);

/// The callback of a page that has ended with the code `ret`, or was given up without one.
platform::RawUrl webShareCallback(std::optional<int> ret);

/// Whether the URL has the application's login scheme and the callback host.
bool canHanleOpenUrlFromSafari(const platform::RawUrl &url);

/// What a callback address says of a share.
struct WebShareResult {
    /// Nothing when the address is about something else.
    static std::optional<WebShareResult> inCallback(const platform::RawUrl &url);

    /// "complete" or "cancel".
    QString result;
    /// The server's answer to a completed share.
    QVariantMap response;
};

/// The share response for a callback address.
std::optional<QQApiMessage> messageWithSafariUrl(const platform::RawUrl &url);

} // namespace qq
