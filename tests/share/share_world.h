#pragma once

#include "platform/clock.h"
#include "platform/net/url_opening.h"
#include "platform/settings.h"
#include "share/handlers/qq_handler.h"
#include "share/handlers/sina_handler.h"
#include "share/handlers/wechat_handler.h"
#include "share/sns_service.h"
#include "support/companion.h"
#include "support/environment.h"
#include "support/loopback_service.h"
#include "support/screen.h"
#include "support/share_peers.h"

#include <gmock/gmock.h>

namespace share {

/// The three companion applications, one loopback server for their services, and a host
/// application that writes down how each share and login ends.
class ShareWorld : public testing::Test {
protected:
    ShareWorld() {
        platform::freezeClock();
        for (const char *key : {"wechat/open_api", "qq/open_api", "weibo/open_api"})
            support::set(key, service.url());
        delegate->didFinishGetREZuzoviDataInViewController = record();
        platform::setIncomingUrlHandler([](const platform::RawUrl &url, const QString &) {
            return REZuzoviSnsService::handleOpenURL(url);
        });
    }

    void configure() {
        using platform::setting;
        REZuzoviWechatHandler::setWXAppId(setting("app/wechat_id"), "wx-secret", "http://site/");
        REZuzoviSinaSSOHandler::openNewSinaSSOWithAppKey(setting("app/weibo_key"), "wb-secret",
                                                         "http://site/");
        REZuzoviQQHandler::setQQWithAppId(setting("app/qq_id"), "qq-key", "http://site/");
    }

    Completion record() {
        return [this](const REZuzoviResponseEntity &entity) {
            entities.append(entity);
            codes.append(entity.responseCode);
        };
    }

    void share(const QString &name, const REZuzoviData &data = {.shareText = "text"}) {
        REZuzoviSnsPlatformManager::getSocialPlatformWithName(name)->snsClickHandler(
            screen,
            std::make_shared<REZuzoviControllerService>(REZuzoviControllerService{data, delegate}));
    }

    void login(const QString &name) {
        REZuzoviSnsPlatformManager::getSocialPlatformWithName(name)->loginClickHandler(screen,
                                                                                       record());
    }

    static bool answer(const QString &url) { return platform::deliverUrl(platform::RawUrl(url)); }

    [[nodiscard]] bool waitForCodes(qsizetype count) {
        return support::waitUntil([&] { return codes.size() >= count; });
    }

    support::LoopbackService service;
    support::Companion wechatApp{support::kWechatSchemes};
    support::Companion qqApp{support::kQQSchemes};
    support::Companion weiboApp{support::kWeiboSchemes};
    views::ViewController *screen = support::showRoot();
    const std::shared_ptr<REZuzoviUIDelegate> delegate = std::make_shared<REZuzoviUIDelegate>();
    QList<REZuzoviResponseEntity> entities;
    QList<qint64> codes;
};

} // namespace share
