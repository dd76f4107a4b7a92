#pragma once

#include "platform/data/raw_url.h"
#include "wechat/messages.h"
#include "wechat/transport/url_arguments.h"

namespace views {
class ViewController;
}

/// Where an application talks to WeChat. Register first. Main thread.
///
/// Sending returns whether WeChat was opened. Its answer comes later as a URL on the scheme that is
/// the app id, which the application passes to `handleOpenURL`.
namespace wechat::WeChatClient {

/// Keeps the app id, starts the statistics and introduces the application to WeChat. False
/// without an id, or if that introduction could not be written.
bool registerApp(const Text &appId, const Text &description = {});

/// False until an app id is registered.
bool isWXAppInstalled();
bool isWXAppSupportApi();
/// WeChat's page in the store.
QString getWXAppInstallUrl();
QString getApiVersion();
bool openWXApp();

/// A request that breaks a limit is refused before anything is stored or opened.
bool sendReq(const BaseReq &request);

/// Logs in through WeChat or, when that is missing, through its web pages, which are presented from
/// `viewController`. `delegate` is told only if the user leaves those pages; every other outcome
/// comes through `handleOpenURL`.
bool sendAuthReq(const SendAuthReq &request, views::ViewController *viewController,
                 WeChatClientDelegate *delegate);

/// Answers a request that came through `onReq`.
bool sendResp(const BaseResp &response);

/// Leaves the record on the pasteboard and gives the URL that tells WeChat to read it; nothing if
/// the record breaks a limit or cannot be stored.
std::optional<platform::RawUrl> packReq(const BaseReq &request);
std::optional<platform::RawUrl> packResp(const BaseResp &response);

/// The values of a reply's query, as WeChat writes them.
using wechat::parseURLParams;

/// The requests that travel whole in a URL, each as `sendReq` sends it.
bool auth(const SendAuthReq &request);
bool pay(const PayReq &request);
bool sendHBReq(const HBReq &request);
bool openTempSession(const OpenTempSessionReq &request);
bool openWebview(const OpenWebviewReq &request);
bool openRankList(const OpenRankListReq &request);
bool createChatRoom(const CreateChatRoomReq &request);
bool joinChatRoom(const JoinChatRoomReq &request);
bool openProfile(const JumpToBizProfileReq &request);
bool jumpToBizWebview(const JumpToBizWebviewReq &request);
bool addCardToWXCardPackageReq(const AddCardToWXCardPackageReq &request);

/// Each claims only the reply to its own command, and gives the response to `delegate`, if any.
/// `handleOpenURL` offers every URL to all of them.
bool handleAuthOpenUrl(const platform::RawUrl &url, WeChatClientDelegate *delegate);
bool handlePayOpenUrl(const platform::RawUrl &url, WeChatClientDelegate *delegate);
bool handleHBOpenUrl(const platform::RawUrl &url, WeChatClientDelegate *delegate);
bool handleAddCardOpenUrl(const platform::RawUrl &url, WeChatClientDelegate *delegate);
bool handleOpenTempSessionOpenUrl(const platform::RawUrl &url, WeChatClientDelegate *delegate);
bool handleOpenWebviewOpenUrl(const platform::RawUrl &url, WeChatClientDelegate *delegate);
bool handleOpenRankList(const platform::RawUrl &url, WeChatClientDelegate *delegate);

/// Gives what the URL brings to `delegate`, at once. False without a delegate, for a URL that is
/// not WeChat's, and when the record that it announces is missing or unusable.
bool handleOpenURL(const platform::RawUrl &url, WeChatClientDelegate *delegate);

} // namespace wechat::WeChatClient
