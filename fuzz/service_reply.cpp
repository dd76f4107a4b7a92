// The input's first byte chooses an exchange, and the rest is the service's every reply to it.

#include "feedback/feedback.h"
#include "fuzz/harness.h"
#include "platform/net/url_opening.h"
#include "platform/settings.h"
#include "push/push.h"
#include "share/handlers/qq_handler.h"
#include "share/handlers/sina_handler.h"
#include "share/handlers/wechat_handler.h"
#include "share/sns_service.h"
#include "support/environment.h"
#include "support/loopback_service.h"
#include "support/share_peers.h"

namespace {

using namespace share;
using platform::setting;
using Done = std::function<void()>;

support::LoopbackService &service() {
    static auto *service = [] {
        auto *service = new support::LoopbackService;
        for (const char *key : {"wechat/open_api", "qq/open_api", "qq/connect_cgi", "qq/share_cgi",
                                "weibo/open_api", "feedback/service", "push/service"})
            support::set(key, service->url());
        REZuzoviWechatHandler::setWXAppId(setting("app/wechat_id"), "secret", {});
        REZuzoviSinaSSOHandler::openNewSinaSSOWithAppKey(setting("app/weibo_key"), "secret", {});
        REZuzoviQQHandler::setQQWithAppId(setting("app/qq_id"), "key", {});
        feedback::Feedback::sharedInstance().setAppkey("key", nullptr);
        push::Push::startWithAppkey("key");
        push::Push::registerDeviceToken(QByteArray(32, 1));
        return service;
    }();
    return *service;
}

void logIn(const QString &name, const std::function<QString()> &grant, const Done &done) {
    REZuzoviSnsPlatformManager::getSocialPlatformWithName(name)->loginClickHandler(
        nullptr, [done](const auto &) { done(); });
    REZuzoviSnsService::handleOpenURL(platform::RawUrl(grant()));
}

const std::function<void(const Done &)> kExchanges[] = {
    [](const Done &done) {
        logIn(
            kWechatSession, [] { return support::wechatLoginAnswer("code=c"); }, done);
    },
    [](const Done &done) {
        logIn(
            kQQ,
            [] {
                return support::qqLoginAnswer({{"openid", "o"}, {"access_token", "t"}});
            },
            done);
    },
    [](const Done &done) {
        const QVariantMap grant = {
            {"userID", "7"},
            {"accessToken", "t"},
            {"expirationDate", QDateTime::fromSecsSinceEpoch(2'000'000'000)}};
        logIn(
            kSina, [grant] { return support::weiboAnswer(0, grant); }, done);
    },
    [](const Done &done) {
        auto &client = feedback::Feedback::sharedInstance();
        client.setTopicAndReplies({});
        // The same message each time: the client remembers every reply id that it has seen for
        // as long as it runs, and a new one for each input would grow that without end.
        client.post(
            QVariantMap{{"content", "c"}, {"reply_id", "R0"}},
            [&client, done](const auto &) { client.get([done](const auto &) { done(); }); });
    },
    [](const Done &done) { push::Push::getTags([done](const auto &...) { done(); }); },
    [](const Done &done) { push::Push::addTag("t", [done](const auto &...) { done(); }); },
};

} // namespace

void fuzz::run(const QByteArray &input) {
    if (input.isEmpty())
        return;
    service().answer("*", {.body = input.mid(1)});
    int endings = 0;
    kExchanges[quint8(input[0] - '0') % std::size(kExchanges)]([&] { ++endings; });
    require(support::waitUntil([&] { return endings > 0; }), "the exchange ends");
    support::advance(3);
    require(endings == 1, "the exchange ends once");
    // Kept, they would fill the memory within an hour's run.
    service().forgetRequests();
}
