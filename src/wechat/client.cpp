#include "wechat/client.h"

#include "platform/net/url_opening.h"
#include "platform/settings.h"
#include "wechat/login/wap_auth.h"
#include "wechat/registration.h"
#include "wechat/transport/api_util.h"
#include "wechat/transport/app_communicate.h"
#include "wechat/transport/commands.h"

namespace wechat::WeChatClient {
namespace {

struct State {
    Text appId;
    /// The conversation from which WeChat last called. Only the next record names it.
    Text conversationAccount;
};

State &state() {
    static auto *state = new State;
    return *state;
}

bool openCommand(const QString &command) {
    const auto url = WeChatApiUtil::getWeChatUrl(state().appId, command);
    return url && platform::openUrl(*url);
}

AppCommunicateData newRecord() {
    AppCommunicateData record;
    record.conversationAccount = state().conversationAccount;
    return record;
}

std::optional<platform::RawUrl> packRecord(const AppCommunicateData &record,
                                           const QString &command) {
    if (!AppCommunicate::setAppCommunicateData(record, state().appId))
        return std::nullopt;
    state().conversationAccount.reset();
    auto url = WeChatApiUtil::getWeChatUrl(state().appId, command);
    if (!url)
        AppCommunicate::withdrawRecord();
    return url;
}

bool sendRecord(const std::optional<platform::RawUrl> &url) {
    if (!url)
        return false;
    if (platform::openUrl(*url))
        return true;
    AppCommunicate::withdrawRecord();
    return false;
}

/// The response when it is of this kind, and only then.
template <typename Response>
bool handleReply(const platform::RawUrl &url, WeChatClientDelegate *delegate) {
    const auto response = responseInUrl(url, state().appId);
    if (!response || typeid(*response) != typeid(Response))
        return false;
    if constexpr (std::is_same_v<Response, SendAuthResp>)
        WapAuthHandler::shareWapAuthHandlerInstance().endWapAuth();
    if (delegate)
        delegate->onResp(*response);
    return true;
}

bool deliverRecord(WeChatClientDelegate &delegate) {
    const auto record = AppCommunicate::appCommunicateDataForAppID(state().appId);
    if (!record)
        return false;
    state().conversationAccount = record->conversationAccount;
    if (const auto request = record->DataToReq())
        delegate.onReq(*request);
    else if (const auto response = record->DataToResp())
        delegate.onResp(*response);
    else if (record->command() == Command::MediaMessage)
        return false;
    // A command that this version does not know was still meant for it.
    return true;
}

} // namespace

bool registerApp(const Text &appId, const Text &description) {
    if (!appId)
        return false;
    state().appId = appId;
    return WeChatRegister::registerApp(appId, description);
}

bool isWXAppInstalled() {
    const auto url = WeChatApiUtil::getWeChatUrl(state().appId);
    return url && platform::canOpenUrl(*url);
}

bool isWXAppSupportApi() {
    return WeChatApiUtil::isWXAppSupportApi();
}

QString getWXAppInstallUrl() {
    return platform::serviceAddress("wechat/store_page");
}

QString getApiVersion() {
    return kApiVersion;
}

bool openWXApp() {
    state().conversationAccount.reset();
    return openCommand({});
}

bool sendReq(const BaseReq &request) {
    if (const auto command = urlCommandFor(request)) {
        if (!command->text)
            return false;
        if (command->endsConversation)
            state().conversationAccount.reset();
        return openCommand(*command->text);
    }
    return sendRecord(packReq(request));
}

bool sendAuthReq(const SendAuthReq &request, views::ViewController *viewController,
                 WeChatClientDelegate *delegate) {
    if (isWXAppInstalled())
        return sendReq(request);
    return WapAuthHandler::shareWapAuthHandlerInstance().beginWapAuth(
        request, viewController, orEmpty(state().appId), delegate);
}

bool sendResp(const BaseResp &response) {
    return sendRecord(packResp(response));
}

std::optional<platform::RawUrl> packReq(const BaseReq &request) {
    AppCommunicateData record = newRecord();
    if (!record.ReqToData(request))
        return std::nullopt;
    return packRecord(record, "sendreq/?");
}

std::optional<platform::RawUrl> packResp(const BaseResp &response) {
    AppCommunicateData record = newRecord();
    record.returnFromApp = true;
    record.result = response.errCode;
    if (!record.RespToData(response))
        return std::nullopt;
    return packRecord(record, "sendresp/?");
}

bool auth(const SendAuthReq &request) {
    return sendReq(request);
}

bool pay(const PayReq &request) {
    return sendReq(request);
}

bool sendHBReq(const HBReq &request) {
    return sendReq(request);
}

bool openTempSession(const OpenTempSessionReq &request) {
    return sendReq(request);
}

bool openWebview(const OpenWebviewReq &request) {
    return sendReq(request);
}

bool openRankList(const OpenRankListReq &request) {
    return sendReq(request);
}

bool createChatRoom(const CreateChatRoomReq &request) {
    return sendReq(request);
}

bool joinChatRoom(const JoinChatRoomReq &request) {
    return sendReq(request);
}

bool openProfile(const JumpToBizProfileReq &request) {
    return sendReq(request);
}

bool jumpToBizWebview(const JumpToBizWebviewReq &request) {
    return sendReq(request);
}

bool addCardToWXCardPackageReq(const AddCardToWXCardPackageReq &request) {
    return sendReq(request);
}

bool handleAuthOpenUrl(const platform::RawUrl &url, WeChatClientDelegate *delegate) {
    return handleReply<SendAuthResp>(url, delegate);
}

bool handlePayOpenUrl(const platform::RawUrl &url, WeChatClientDelegate *delegate) {
    return handleReply<PayResp>(url, delegate);
}

bool handleHBOpenUrl(const platform::RawUrl &url, WeChatClientDelegate *delegate) {
    return handleReply<HBResp>(url, delegate);
}

bool handleAddCardOpenUrl(const platform::RawUrl &url, WeChatClientDelegate *delegate) {
    return handleReply<AddCardToWXCardPackageResp>(url, delegate);
}

bool handleOpenTempSessionOpenUrl(const platform::RawUrl &url, WeChatClientDelegate *delegate) {
    return handleReply<OpenTempSessionResp>(url, delegate);
}

bool handleOpenWebviewOpenUrl(const platform::RawUrl &url, WeChatClientDelegate *delegate) {
    return handleReply<OpenWebviewResp>(url, delegate);
}

bool handleOpenRankList(const platform::RawUrl &url, WeChatClientDelegate *delegate) {
    return handleReply<OpenRankListResp>(url, delegate);
}

bool handleOpenURL(const platform::RawUrl &url, WeChatClientDelegate *delegate) {
    if (!delegate)
        return false;
    if (const auto response = responseInUrl(url, state().appId)) {
        if (dynamic_cast<const SendAuthResp *>(response.get()))
            WapAuthHandler::shareWapAuthHandlerInstance().endWapAuth();
        delegate->onResp(*response);
        return true;
    }
    if (WapAuthHandler::shareWapAuthHandlerInstance().handleWapOAuthOpenUrl(url))
        return true;
    return WeChatApiUtil::isAppOpenUrl(url, state().appId) && deliverRecord(*delegate);
}

} // namespace wechat::WeChatClient
