#pragma once

#include "platform/clock.h"
#include "platform/net/url_opening.h"
#include "support/environment.h"
#include "support/loopback_service.h"
#include "support/screen.h"
#include "weibo/identity/aid_manager.h"
#include "weibo/weibo_client.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace weibo {

/// The application around the client, and one server in the place of all of Weibo's.
class ClientTest : public testing::Test, public WeiboClientDelegate {
protected:
    ClientTest() {
        for (const char *key : {"open_api", "upload_api", "mobile_api", "oauth", "widgets",
                                "share_service", "site", "mobile_site"})
            support::set(QString("weibo/") + key, service.url());
        platform::freezeClock();
        platform::setIncomingUrlHandler([this](const platform::RawUrl &url, const QString &) {
            return WeiboClient::handleOpenURL(url, this);
        });
        root = support::showRoot();
    }

    static void registerWithAid() {
        WBAidManager::setAid("AID");
        WeiboClient::registerApp("KEY");
    }

    static std::shared_ptr<WBAuthorizeRequest> loginRequest() {
        const auto request = std::make_shared<WBAuthorizeRequest>();
        request->redirectURI = "http://back.invalid:80";
        request->scope = "all";
        return request;
    }

    static QString signatureOf(const QString &text) {
        const auto md5 = [](const QByteArray &bytes) {
            return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex();
        };
        const QByteArray tail = md5(text.toUtf8()).right(6);
        return tail + md5(tail + tail.left(4)).right(1);
    }

    /// Lets a screen leave, and gives the one response that followed; null for none or several.
    template <typename T = WBBaseResponse>
    std::shared_ptr<T> onlyResponse() {
        EXPECT_TRUE(support::waitUntil([this] { return !root->presentedViewController(); }));
        support::finishAnimations();
        const auto all = std::exchange(responses, {});
        return all.size() == 1 ? std::dynamic_pointer_cast<T>(all.first()) : nullptr;
    }

    [[nodiscard]] static bool waitForText(const QString &text) {
        return support::waitUntil([&] { return support::findByText(text) != nullptr; });
    }

    void didReceiveWeiboRequest(const std::shared_ptr<WBBaseRequest> &request) override {
        requests.append(request);
    }

    void didReceiveWeiboResponse(const std::shared_ptr<WBBaseResponse> &response) override {
        response->userInfo();
        responses.append(response);
    }

    support::LoopbackService service;
    views::ViewController *root;
    QList<std::shared_ptr<WBBaseRequest>> requests;
    QList<std::shared_ptr<WBBaseResponse>> responses;
};

} // namespace weibo
