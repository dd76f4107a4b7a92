#pragma once

#include "platform/data/raw_url.h"
#include "wechat/messages.h"

#include <memory>

/// The requests that travel whole in a URL, and the replies that do.
namespace wechat {

struct UrlCommand {
    /// What follows "weixin://app/APPID/"; nothing if the request breaks a limit.
    Text text;
    /// Whether sending it leaves the conversation from which WeChat called the application.
    bool endsConversation = false;
};

/// Nothing for a request that travels as a record.
std::optional<UrlCommand> urlCommandFor(const BaseReq &request);

/// The response in a reply to one of those commands, or in that of the authorization pages; null
/// for any other URL.
std::unique_ptr<BaseResp> responseInUrl(const platform::RawUrl &url, const Text &appId);

} // namespace wechat
