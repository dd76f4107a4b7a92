#include "platform/clock.h"
#include "platform/net/cookie_store.h"
#include "platform/net/http.h"
#include "platform/net/multipart.h"
#include "platform/storage/files.h"
#include "support/environment.h"
#include "support/loopback_service.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

using support::LoopbackService;
using Fault = LoopbackService::Fault;
using Security = LoopbackService::Security;

Result<HttpResponse> fetch(HttpRequest request) {
    std::optional<Result<HttpResponse>> result;
    sendHttp(std::move(request), nullptr, [&](Result<HttpResponse> answer) { result = answer; });
    EXPECT_TRUE(support::waitUntil([&] { return result.has_value(); }));
    return result.value();
}

UrlError errorOf(HttpRequest request) {
    const Result<HttpResponse> result = fetch(std::move(request));
    EXPECT_FALSE(!result && result.error().description().contains("secret"));
    return result ? UrlError() : UrlError(result.error().code);
}

TEST(Http, SendsExactlyWhatItIsGivenAndReadsAnyStatus) {
    LoopbackService service;
    MultipartBody form("B");
    form.addFile("a\"\r\n", "f.png", "image/png", QByteArray("\0\1", 2));
    for (const int status : {200, 400, 401, 404, 418, 500, 503}) {
        service.answer("/post", {.status = status, .body = "answer", .headers = {{"X-A", "1"}}});
        const auto response = fetch(
            {.method = "POST",
             .url = service.url("/post?q=a%2Bb%20c"),
             .headers = {{"Content-Type", form.contentType()}, {"X-Name", "one\r\nX-Other: two"}},
             .body = form.bytes()});
        ASSERT_TRUE(response) << status;
        EXPECT_EQ(response->status, status);
        EXPECT_EQ(response->body, "answer");
        EXPECT_EQ(response->headers.value("x-a"), "1");
    }
    const LoopbackService::Request request = service.requests().last();
    EXPECT_EQ(request.target, "/post?q=a%2Bb%20c");
    EXPECT_EQ(request.headers.value("X-Other"), std::nullopt);
    EXPECT_EQ(request.body,
              "--B\r\nContent-Disposition: form-data; name=\"a\"; filename=\"f.png\"\r\n"
              "Content-Type: image/png\r\n\r\n" +
                  QByteArray("\0\1", 2) + "\r\n--B--\r\n");
}

TEST(Http, NamesEachTransportFailure) {
    LoopbackService service;
    service.answer("/cut", {.body = QByteArray(1000, 'x'), .fault = Fault::Truncate});
    service.answer("/large", {.body = QByteArray(1000, 'x')});
    service.answer("/loop", {.status = 302, .headers = {{"Location", "/loop"}}});

    EXPECT_EQ(errorOf({.url = "http://a.invalid/?secret"}), UrlError::CannotFindHost);
    EXPECT_EQ(errorOf({.url = "file:///etc/passwd"}), UrlError::UnsupportedUrl);
    EXPECT_EQ(errorOf({.url = LoopbackService::deadUrl() + "/?secret"}),
              UrlError::CannotConnectToHost);
    EXPECT_EQ(errorOf({.url = service.url("/cut")}), UrlError::ConnectionLost);
    EXPECT_EQ(errorOf({.url = service.url("/large"), .maxReplyBytes = 999}),
              UrlError::ReplyTooLarge);
    EXPECT_EQ(errorOf({.url = service.url("/loop")}), UrlError::TooManyRedirects);
    support::setNetwork("none");
    EXPECT_EQ(errorOf({.url = service.url("/large")}), UrlError::NotConnectedToInternet);
}

TEST(Http, TellsATimeOutFromACancelAndIsSilentForAContextThatIsGone) {
    freezeClock();
    LoopbackService service;
    service.answer("*", {.fault = Fault::Stall});
    QList<qint64> codes;
    const auto record = [&](Result<HttpResponse> result) { codes.append(result.error().code); };
    auto context = std::make_unique<QObject>();
    sendHttp({.url = service.url("/"), .timeout = 15}, nullptr, record);
    sendHttp({.url = service.url("/"), .timeout = 15}, context.get(), record);
    const HttpTask task = sendHttp({.url = service.url("/"), .timeout = 15}, nullptr, record);
    ASSERT_TRUE(service.waitForRequests(3));

    context.reset();
    task.cancel();
    task.cancel();
    support::advance(14.9);
    EXPECT_EQ(codes, QList<qint64>{-999});
    support::advance(0.1);
    EXPECT_EQ(codes, (QList<qint64>{-999, -1001}));
}

TEST(Http, VerifiesCertificatesUnlessToldNotTo) {
    LoopbackService trusted(Security::Trusted);
    LoopbackService untrusted(Security::Untrusted);
    EXPECT_TRUE(fetch({.url = trusted.url("/")}));
    EXPECT_TRUE(fetch({.url = untrusted.url("/"), .allowsInvalidCertificates = true}));
    EXPECT_EQ(errorOf({.url = untrusted.url("/")}), UrlError::CertificateUntrusted);
}

TEST(Http, TriesCredentialsOnce) {
    LoopbackService service;
    service.answer("/", {.status = 401, .headers = {{"WWW-Authenticate", "Basic realm=\"r\""}}});
    const auto response = fetch({.url = service.url("/"), .credentials = {{"user", "word"}}});
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 401);
    ASSERT_EQ(service.requests().size(), 2);
    EXPECT_EQ(service.requests().last().headers.value("Authorization"), "Basic dXNlcjp3b3Jk");
}

TEST(Http, KeepsLastingCookiesInTheKeychainAndSendsThemOnlyWhenAsked) {
    LoopbackService service;
    service.answer("/set", {.headers = {{"Set-Cookie", "login=token; Max-Age=3600; Path=/"}}});
    ASSERT_EQ(support::inEarlierLaunch([&] {
                  fetch({.url = service.url("/set")});
                  support::settle();
              }),
              0);
    EXPECT_FALSE(readFile(dataDirectory() + "/defaults.plist")->contains("token"));

    fetch({.url = service.url("/with")});
    fetch({.url = service.url("/without"), .handlesCookies = false});
    EXPECT_EQ(service.requests("/with").first().headers.value("Cookie"), "login=token");
    EXPECT_EQ(service.requests("/without").first().headers.value("Cookie"), std::nullopt);
}

} // namespace
} // namespace platform
