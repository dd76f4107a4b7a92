#include "qq_world.h"

#include "qq/net/request_parameters.h"

namespace qq {
namespace {

class Requests : public QQWorld {
protected:
    Request send(const QString &method, const QVariantMap &params, const QString &path = "/x") {
        const auto request =
            TencentRequest::getRequestWithParams(params, method, {}, server.url(path));
        request->connect();
        EXPECT_TRUE(waitUntil([&] { return !request->loading(); }));
        return server.requests().last();
    }

    APIResponse call(const QString &url, int tries) {
        std::optional<APIResponse> answer;
        APIBase api({.respond = [&](const APIResponse &response) { answer = response; }}, "GET");
        api.setNeedTriedCounts(tries);
        api.openUrl(url, "T", "O", "A", {{"userData", 7}});
        EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }));
        return answer.value_or(APIResponse());
    }
};

TEST_F(Requests, PutTextsInTheQueryOrTheFormAndAnAccountKeyInTheCookie) {
    const Request get = send("GET", {{"a", "x&'@ y"}, {"f", QByteArray("no")}}, "/x?k=1");
    EXPECT_EQ(get.target, "/x?k=1&a=x%26%27%40%20y");
    EXPECT_EQ(get.headers.value("User-Agent"), "TencentConnect");
    EXPECT_TRUE(log.contains("can not use GET to upload a file"));

    const Request post = send("POST", {{"skey", "S"}, {"uin", "U"}});
    EXPECT_EQ(post.body, "skey=S&uin=U");
    EXPECT_EQ(post.headers.value("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(post.headers.value("Cookie"), "_uin=U;_oskey=S;uin=U;skey=S;");
    EXPECT_EQ(send("POST", {{"skey", ""}, {"uin", "U"}}).headers.value("Cookie"), std::nullopt);
}

TEST_F(Requests, SendFilesAfterTextsUnderOneHarmlessName) {
    const Request request =
        send("POST", {{"a", QByteArray("BYTES")}, {"filename", "a\"\r\n.jpg"}, {"z", "text"}});
    const QByteArray boundary = "--3i2ndDfv2rTHiSisAbouNdArYfORhtTPEefj3q2f";
    EXPECT_EQ(request.body,
              boundary + "\r\nContent-Disposition: form-data; name=\"z\"\r\n\r\ntext\r\n" +
                  boundary +
                  "\r\nContent-Disposition: form-data; name=\"a\"; filename=\"a.jpg\"\r\n"
                  "Content-Type: image/jpeg\r\n\r\nBYTES\r\n" +
                  boundary + "--\r\n");
    EXPECT_TRUE(
        send("POST", {{"p", QImage::fromData(png({2, 2}))}})
            .body.contains("filename=\"picture\"\r\nContent-Type: image/jpeg\r\n\r\n\xFF\xD8"));
}

TEST(Answers, StateTheirErrorsInAFixedOrder) {
    const std::pair<const char *, int> errors[] = {
        {"false", 10000},
        {R"({"error":1,"error_code":5})", 10000},
        {R"({"error_code":"100013","error_msg":""})", 100013},
        {R"({"ret":0,"error_msg":"x"})", 10000},
        {R"({"error_reason":"x"})", 10000}};
    for (const auto &[body, code] : errors) {
        const auto result = TencentRequest::parseJsonResponse(body);
        ASSERT_FALSE(result) << body;
        EXPECT_EQ(result.error().code, code) << body;
    }
    EXPECT_EQ(TencentRequest::parseJsonResponse("true")->toMap(),
              QVariantMap({{"result", "true"}}));
    EXPECT_EQ(TencentRequest::parseJsonResponse(R"(["error"])")->toList().size(), 1);
    EXPECT_FALSE(TencentRequest::parseJsonResponse("<html>")->isValid());
}

TEST_F(Requests, ReportTheirStepsUntilTheyAreCancelled) {
    server.answer("/x",
                  {.body = "[1,2,3,44]", .fault = support::LoopbackService::Fault::StallHalfway});
    const auto steps = std::make_shared<TencentRequestDelegate>(TencentRequestDelegate{
        .requestLoading = [&](auto &) { events << "loading"; },
        .didReceiveResponse = [&](auto &, const auto &) { events << "head"; },
        .didLoad = [&](auto &&...) { events << "loaded"; },
        .didFailWithError = [&](auto &&...) { events << "failed"; },
        .didWriteData =
            [&](TencentRequest &request, qint64, qint64, qint64 expected) {
                events << QString::number(expected);
                request.cancel();
            }});
    const auto request = TencentRequest::getRequestWithParams({}, "GET", steps, server.url("/x"));
    request->connect();
    ASSERT_TRUE(awaitEvents(3));
    server.release();
    send("GET", {}, "/later");
    EXPECT_EQ(events, QStringList({"loading", "head", "10"}));
}

TEST_F(Requests, ACallCarriesTheFixedFieldsAndBringsBackItsUserData) {
    server.answer("/x", {.status = 500, .body = R"({"ret":5})"});
    const APIResponse answer = call(server.url("/x"), 1);
    EXPECT_EQ(answer.seq, 1001);
    EXPECT_EQ(answer.retCode, 0);
    EXPECT_EQ(answer.jsonResponse["ret"], 5);
    EXPECT_EQ(answer.userData, 7);
    EXPECT_EQ(server.requests()[0].query, Query({{"access_token", "T"},
                                                 {"openid", "O"},
                                                 {"oauth_consumer_key", "A"},
                                                 {"format", "json"},
                                                 {"sdkv", "2.9.3"},
                                                 {"sdkp", "i"},
                                                 {"status_os", "9.3"},
                                                 {"status_version", "9"},
                                                 {"status_machine", "Quorbela1,1"}}));
}

TEST_F(Requests, ACallRetriesWhatIsGarbledOrFailsAtMostThreeTimes) {
    const struct {
        const char *path, *body;
        int sent;
    } cases[] = {{"/empty", "{}", 1}, {"/list", "[]", 3}, {"/error", R"({"error":1})", 3}};
    for (const auto &c : cases) {
        server.answer(c.path, {.body = c.body});
        EXPECT_EQ(call(server.url(c.path), 5).retCode, 1) << c.path;
        EXPECT_EQ(server.requests(c.path).size(), c.sent) << c.path;
    }
    server.answer("/legacy", {.body = "\xD6\xD0\xCE\xC4"});
    const APIResponse garbled = call(server.url("/legacy"), 1);
    EXPECT_EQ(garbled.message, "中文");
    EXPECT_EQ(garbled.errorMsg, "服务器返回内容不正确");
    EXPECT_EQ(call(support::LoopbackService::deadUrl(), 2).retCode, 1);
}

TEST(RequestParameters, AreEntriesByAnotherName) {
    TCSendStoryDic story;
    story.paramShareUrl = "u";
    story.paramTitle = "t";
    story.paramTitle = std::nullopt;
    EXPECT_EQ(story.params, QVariantMap({{"act", "进入应用"}, {"shareurl", "u"}}));
    EXPECT_EQ(story.paramShareUrl.value(), "u");
}

} // namespace
} // namespace qq
