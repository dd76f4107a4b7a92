#pragma once

#include "platform/application/lifecycle.h"
#include "platform/clock.h"
#include "platform/data/json.h"
#include "push/push.h"
#include "push/service/network_logic.h"
#include "support/environment.h"
#include "support/loopback_service.h"

#include <gmock/gmock.h>

namespace push {

inline const QByteArray kToken =
    QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");

/// An application that uses the client, beside a push service that accepts everything.
class Host : public testing::Test {
protected:
    Host() {
        platform::freezeClock();
        platform::setClockDate(QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0, 250)));
        support::set("push/service", service.url());
        reply(R"({"success":"ok"})");
    }

    void reply(const QByteArray &body, int status = 200) {
        service.answer("*", {.status = status, .body = body});
    }

    static void start(const QVariantMap &launchOptions = {}) {
        Push::startWithAppkey("key", launchOptions);
        platform::setApplicationState(platform::ApplicationState::Active);
    }

    static void leaveAndReturn() {
        platform::setApplicationState(platform::ApplicationState::Background);
        platform::setApplicationState(platform::ApplicationState::Active);
    }

    /// Waits for all requests, which go out in order, and returns the paths of the new ones.
    QStringList sent() {
        bool ended = false;
        PushNetworkLogic::post(support::LoopbackService::deadUrl(), {{"a", 1}},
                               [&](const auto &) { ended = true; });
        EXPECT_TRUE(support::waitUntil([&] { return ended; }));
        QStringList paths;
        for (const auto &request : service.requests().mid(m_seen))
            paths.append(request.path);
        m_seen += paths.size();
        return paths;
    }

    QVariantMap lastBody() const {
        return platform::parseJson(service.requests().last().body).value_or(QVariant()).toMap();
    }

    support::LoopbackService service;

private:
    qsizetype m_seen = 0;
};

} // namespace push
