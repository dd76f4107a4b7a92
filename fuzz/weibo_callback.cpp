#include "fuzz/harness.h"
#include "platform/settings.h"
#include "platform/views/alert.h"
#include "support/environment.h"
#include "weibo/weibo_client.h"

namespace {

struct Listener : weibo::WeiboClientDelegate {
    void didReceiveWeiboRequest(const std::shared_ptr<weibo::WBBaseRequest> &request) override {
        request->userInfo();
    }
    void didReceiveWeiboResponse(const std::shared_ptr<weibo::WBBaseResponse> &response) override {
        response->userInfo();
    }
};

} // namespace

void fuzz::run(const QByteArray &input) {
    static const bool registered =
        weibo::WeiboClient::registerApp(platform::setting("app/weibo_key"));
    require(registered, "the application is registered");
    Listener listener;
    weibo::WeiboClient::handleOpenURL(stageCallback(input), &listener);
    if (views::Alert *alert = views::Alert::current())
        alert->dismiss(false);
    support::advance(1);
}
