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
    return WeChatRegister::registerApp(*appId, description);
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
    return WapAuthHandler::shared().beginWapAuth(request, viewController, orEmpty(state().appId),
                                                 delegate);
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

bool handleOpenURL(const platform::RawUrl &url, WeChatClientDelegate *delegate) {
    if (!delegate)
        return false;
    if (const auto response = responseInUrl(url, state().appId)) {
        if (dynamic_cast<const SendAuthResp *>(response.get()))
            WapAuthHandler::shared().endWapAuth();
        delegate->onResp(*response);
        return true;
    }
    if (WapAuthHandler::shared().handleWapOAuthOpenUrl(url))
        return true;
    return WeChatApiUtil::isAppOpenUrl(url, state().appId) && deliverRecord(*delegate);
}

} // namespace wechat::WeChatClient
