#include "fuzz/harness.h"
#include "platform/settings.h"
#include "wechat/client.h"

void fuzz::run(const QByteArray &input) {
    static const bool registered =
        wechat::WeChatClient::registerApp(platform::setting("app/wechat_id"));
    require(registered, "the application is registered");
    wechat::WeChatClientDelegate delegate;
    wechat::WeChatClient::handleOpenURL(stageCallback(input), &delegate);
}
