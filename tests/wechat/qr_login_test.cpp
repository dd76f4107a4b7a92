#include "stand_ins.h"

#include "platform/pictures/picture.h"
#include "wechat/login/qr_login.h"

namespace wechat {
namespace {

using Reply = support::LoopbackService::Reply;

const QString kCodePath = "/connect/sdk/qrconnect";
const QString kPollPath = "/connect/l/qrconnect";

Reply codeReply(const QByteArray &uuid, const QByteArray &length) {
    QImage image(21, 21, QImage::Format_RGB32);
    image.fill(Qt::white);
    return {.body = R"({"uuid":)" + uuid + R"(,"qrcode":{"qrcodelength":)" + length +
                    R"(,"qrcodebase64":")" + platform::encodePng(image).toBase64() + R"("}})"};
}

class QrLogin : public testing::Test, public WechatAuthAPIDelegate {
protected:
    QrLogin() {
        platform::freezeClock();
        support::set("wechat/qr_code", m_service.url());
        support::set("wechat/qr_poll", m_service.url());
        m_service.answer(kCodePath, codeReply(R"("U-1")", "99999999999"));
    }

    void onAuthGotQrcode(const QImage &image) override { note(QString::number(image.width())); }
    void onQrcodeScanned() override { note("scanned"); }
    void onAuthFinish(AuthErrCode result, const Text &code) override {
        note(QString::number(int(result)) + ":" + orEmpty(code));
    }
    void note(const QString &call) {
        m_calls.append(call);
        if (call == m_destroyAt)
            m_login.reset();
    }

    bool start() { return m_login->Auth("id", "a b", "1", "s,t", "sig", "#"); }

    /// The delegate's calls during a whole login.
    QString run() {
        m_calls.clear();
        EXPECT_TRUE(start());
        EXPECT_TRUE(support::waitUntil([&] { return !m_login || !m_login->isAuthing(); }));
        return m_calls.join(' ');
    }

    support::LoopbackService m_service;
    std::unique_ptr<WeChatQRLogin> m_login = std::make_unique<WeChatQRLogin>(this);
    QStringList m_calls;
    QString m_destroyAt;
};

TEST_F(QrLogin, PollsEveryTwoSecondsUntilTheUserConfirms) {
    const support::LogCapture log;
    const QList<int> states{401, 408, 404, 406, 404, 405};
    const auto answer = [&](int state) {
        const QByteArray code = state == 405 ? "SECRET" : "";
        m_service.answer(kPollPath, {.body = R"({"wx_errcode":)" + QByteArray::number(state) +
                                             R"(,"wx_code":")" + code + R"("})"});
    };
    answer(states.first());
    ASSERT_TRUE(start());
    EXPECT_FALSE(start());
    for (int i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(
            support::waitUntil([&] { return log.lines().filter("wx_errcode").size() == i; }));
        answer(states[i]);
        support::advance(1.5);
        EXPECT_EQ(m_service.requests(kPollPath).size(), i);
        support::advance(0.5);
    }
    ASSERT_TRUE(support::waitUntil([&] { return !m_login->isAuthing(); }));

    EXPECT_EQ(m_calls.join(' '), "21 scanned 0:SECRET");
    EXPECT_EQ(m_service.requests().first().target,
              kCodePath + "?appid=id&noncestr=a%20b&timestamp=1&scope=s,t&signature=sig"
                          "&scheme_data=%23");
    const auto polls = m_service.requests(kPollPath);
    EXPECT_EQ(polls.first().target, kPollPath + "?uuid=U-1&last=0&f=json");
    EXPECT_EQ(polls.last().query.value("last"), "404");
    EXPECT_FALSE(log.contains("SECRET") || log.contains("U-1"));
}

TEST_F(QrLogin, BadPollAnswersEndIt) {
    const std::pair<Reply, QString> cases[] = {
        {{.body = R"({"wx_errcode":"402","wx_code":"c"})"}, "21 -5:c"},
        {{.status = 206, .body = R"({"wx_errcode":403})"}, "21 -4:"},
        {{.body = R"({"wx_code":"c"})"}, "21 -1:c"},
        {{.body = R"({"wx_errcode":407})"}, "21 -1:"},
        {{.body = "[405]"}, "21 -1:"},
        {{.body = R"({"wx_errcode":405})", .fault = support::LoopbackService::Fault::Truncate},
         "21 -1:"},
        {{.status = 204}, "21 -2:"}};
    for (const auto &[reply, calls] : cases) {
        m_service.answer(kPollPath, reply);
        EXPECT_EQ(run(), calls) << reply.body.constData();
    }
}

TEST_F(QrLogin, BadFirstAnswersEndIt) {
    // Bytes that make no picture are shown as none, and the login goes on to expire.
    m_service.answer(kPollPath, {.body = R"({"wx_errcode":402})"});
    const std::pair<Reply, QString> cases[] = {{{}, "-1:"},
                                               {{.body = "<html>"}, "-3:"},
                                               {{.body = R"({"qrcode":5})"}, "-3:"},
                                               {codeReply(R"("u")", "-1"), "-3:"},
                                               {codeReply(R"("u")", "8"), "0 -5:"},
                                               {codeReply("7", "9999"), "21 -1:"}};
    for (const auto &[reply, calls] : cases) {
        m_service.answer(kCodePath, reply);
        EXPECT_EQ(run(), calls) << reply.body.constData();
    }
    support::set("wechat/qr_code", support::LoopbackService::deadUrl());
    EXPECT_EQ(run(), "-2:");
}

TEST_F(QrLogin, CanBeStoppedOrDestroyedMidway) {
    m_service.answer(kPollPath, {.body = R"({"wx_errcode":404})"});
    ASSERT_TRUE(start());
    ASSERT_TRUE(support::waitUntil([&] { return m_calls.contains("scanned"); }));
    m_login->StopAuth();
    support::advance(10);

    m_destroyAt = "21";
    EXPECT_EQ(run(), "21");
    support::advance(10);
    EXPECT_EQ(m_service.requests(kPollPath).size(), 1);
}

TEST_F(QrLogin, EachStepWorksAloneAndDoesNothingWithoutALogin) {
    m_login->resetConnection();
    m_login->startTimeoutCheck();
    m_login->stopTimeoutCheck();
    m_login->startPolling();
    m_login->handleResponse(R"({"wx_errcode":405})");
    m_login->handleGotQrcode();
    m_login->handleError(AuthErrCode::Timeout);
    m_login->resetAll();
    support::advance(10);
    EXPECT_TRUE(m_calls.isEmpty());
    EXPECT_TRUE(m_service.requests().isEmpty());
    EXPECT_FALSE(m_login->sendAuthRequest(""));

    m_service.answer(kPollPath, {.body = R"({"wx_errcode":404})"});
    ASSERT_TRUE(m_login->sendAuthRequest(m_service.url() + kCodePath));
    ASSERT_TRUE(support::waitUntil([&] { return m_calls.contains("scanned"); }));
    // Ends the wait before the next poll, but not the login.
    m_login->resetConnection();
    support::advance(10);
    EXPECT_EQ(m_service.requests(kPollPath).size(), 1);
    EXPECT_TRUE(m_login->isAuthing());

    m_login->startTimeoutCheck();
    support::advance(2);
    ASSERT_TRUE(m_service.waitForRequests(2, kPollPath));
    m_login->handleResponse(R"({"wx_errcode":405,"wx_code":"C"})");
    EXPECT_FALSE(m_login->isAuthing());
    support::settle();
    EXPECT_EQ(m_calls.join(' '), "21 scanned 0:C");
}

TEST(QrBase64, SkipsNoiseAndStopsAtPadding) {
    EXPECT_EQ(wx_base64Decode("YW\nJj YW"), "abc");
    EXPECT_EQ(wx_base64Decode("YQ=YWJj"), "a");
    EXPECT_EQ(wx_base64Decode("YWI="), "ab");
    EXPECT_FALSE(wx_base64Decode("YWJjY="));
    EXPECT_EQ(wx_base64DecodeData("YWJjYWJj", 4), "abc");
}

} // namespace
} // namespace wechat
