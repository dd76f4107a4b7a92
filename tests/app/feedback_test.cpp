#include "app/launched_app.h"
#include "support/loopback_service.h"

namespace app {
namespace {

using namespace support;
using FeedbackButton = LaunchedApp;

TEST_F(FeedbackButton, OpensAChatThatSpeaksUnderTheApplicationsKey) {
    LoopbackService service;
    service.answer("*", {.body = R"({"status":200,"data":{"uid":"U1"}})"});
    set("feedback/service", service.url("/api/v2"));
    set("app/key", "the-key");
    launchToMainScreen();
    tap("反馈");
    tap("请输入您的意见或建议");
    typeText("很好用");
    tap("发送");
    ASSERT_TRUE(service.waitForRequests(1, "/api/v2/feedback/new"));
    const QByteArray body = service.requests("/api/v2/feedback/new").first().body;
    EXPECT_TRUE(body.contains("\"appkey\"\r\n\r\nthe-key\r\n"));
    EXPECT_TRUE(body.contains("\"content\"\r\n\r\n很好用\r\n"));

    tap("返回");
    finishAnimations();
    EXPECT_TRUE(shows("反馈") && !shows("意见反馈"));
}

} // namespace
} // namespace app
