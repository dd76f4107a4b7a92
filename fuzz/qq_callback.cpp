#include "fuzz/harness.h"
#include "platform/settings.h"
#include "qq/login/qq_oauth.h"
#include "qq/share/qq_share_client.h"
#include "support/environment.h"

void fuzz::run(const QByteArray &input) {
    const auto delegate = std::make_shared<qq::TencentSessionDelegate>();
    qq::QQOAuth session(platform::setting("app/qq_id"), delegate);
    require(session.authorize({"get_user_info"}), "a login starts");

    qq::QQOAuth::HandleOpenURL(stageCallback(input));
    qq::QQShareClient::handleOpenURL(stageCallback(input),
                                     {.onReq = [](const auto &) {}, .onResp = [](const auto &) {}});
    // Lets the reports and the alerts' timers run out.
    support::advance(600);
}
