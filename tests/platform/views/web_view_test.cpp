#include "platform/net/cookie_store.h"
#include "platform/views/web_view.h"
#include "support/companion.h"
#include "support/environment.h"
#include "support/loopback_service.h"
#include "support/screen.h"

#include <gmock/gmock.h>

namespace views {
namespace {

using namespace support;
using testing::ElementsAre;

class Web : public testing::Test {
protected:
    Web() {
        view->didStartLoad = [this] { events.append("start"); };
        view->didFinishLoad = [this] { events.append("finish"); };
        view->didFailLoad = [this](const platform::Error &error) {
            events.append(QString::number(error.code));
        };
    }
    ~Web() override { delete view; }

    void serve(const QString &path, const QByteArray &html, int status = 200) {
        service.answer(path, {.status = status, .body = html, .contentType = "text/html"});
    }

    QStringList load(const QString &url) {
        events.clear();
        view->load({.url = url});
        EXPECT_TRUE(waitUntil([this] { return events.size() >= 2; }));
        return events;
    }

    LoopbackService service;
    QPointer<WebView> view = add<WebView>(showRoot()->view(), screenBounds());
    QStringList events;
};

TEST_F(Web, EachLoadEndsOnce) {
    serve("/missing", "<title>Not here</title>gone", 404);
    service.answer("/moved", {.status = 302, .headers = {{"Location", "/missing"}}});
    service.answer("/out", {.status = 302, .headers = {{"Location", "app://done"}}});

    EXPECT_THAT(load("http://forum.invalid/"), ElementsAre("start", "-1003"));
    EXPECT_THAT(load(service.url("/moved")), ElementsAre("start", "finish"));
    EXPECT_TRUE(waitUntil([this] { return view->title() == "Not here"; }));
    EXPECT_THAT(load(service.url("/out")), ElementsAre("start", "finish"));
    EXPECT_THAT(load(LoopbackService::deadUrl()), ElementsAre("start", "-1004"));
}

TEST_F(Web, AScriptsUrlReachesTheFilterWhichMayDestroyTheView) {
    const Companion companion({"app"});
    serve("/", "<body style='background:red'>page");
    QStringList asked;
    view->shouldStartLoad = [&](const platform::RawUrl &url, WebView::NavigationType,
                                const NavigationSource &) {
        asked.append(url.text());
        if (url.text().contains("close"))
            delete view;
        return true;
    };
    load(service.url("/"));
    EXPECT_TRUE(waitUntil([] { return screenshot().pixelColor(100, 300) == Qt::red; }));

    for (const QString url : {"app://Host-/a?b=%7B%22c%22%7D", "app://close"}) {
        view->evaluate("location = '" + url + "'");
        EXPECT_TRUE(waitUntil([&] { return asked.last() == url; })) << asked.last().toStdString();
    }
    EXPECT_THAT(events, ElementsAre("start", "finish"));
    EXPECT_THAT(companion.opened, testing::IsEmpty());
}

TEST_F(Web, SaysWhichFrameAndWhichOriginANavigationComesFrom) {
    LoopbackService stranger;
    const auto page = [](const QString &script) -> LoopbackService::Reply {
        return {.body = ("<script>" + script + "</script>").toUtf8(), .contentType = "text/html"};
    };
    stranger.answer("/frame", page("location.href = 'app://frame'"));
    stranger.answer("/page", page("location.href = 'app://stranger'"));
    serve("/", ("<iframe src='" + stranger.url("/frame") + "'></iframe>").toUtf8());
    service.answer("/own", page("location.href = 'app://own'"));
    service.answer("/link", page("location.href = '" + stranger.url("/page") + "'"));
    service.answer("/moved", {.status = 302, .headers = {{"Location", "app://moved"}}});
    // A page's own navigation that the server sends on to a stranger, who sends it on again.
    service.answer("/away", page("location.href = '/hop'"));
    service.answer("/hop",
                   {.status = 302, .headers = {{"Location", stranger.url("/bounce").toUtf8()}}});
    stranger.answer("/bounce", {.status = 302, .headers = {{"Location", "app://bounced"}}});
    QMap<QString, QString> sources;
    view->shouldStartLoad = [&](const platform::RawUrl &url, WebView::NavigationType,
                                const NavigationSource &source) {
        if (url.scheme() == "app")
            sources[url.host()] =
                QString("%1%2 %3").arg(source.program).arg(source.mainFrame).arg(source.origin);
        return true;
    };
    const QString origin = service.url().toLower();
    const QList<std::pair<QString, QString>> loads = {{"/", "frame"},
                                                      {"/own", "own"},
                                                      {"/link", "stranger"},
                                                      {"/moved", "moved"},
                                                      {"/away", "bounced"}};
    for (const auto &[address, command] : loads) {
        view->load({.url = service.url(address)});
        ASSERT_TRUE(waitUntil([&] { return sources.contains(command); })) << command.toStdString();
    }
    view->loadHtml("<script>location.href = 'app://html'</script>", stranger.url("/base?a=1"));
    ASSERT_TRUE(waitUntil([&] { return sources.contains("html"); }));
    view->load({.url = "app://program"});
    ASSERT_TRUE(waitUntil([&] { return sources.contains("program"); }));
    // A page that leaves for an address which has not answered yet still speaks for itself.
    service.answer("/stall", {.fault = LoopbackService::Fault::Stall});
    stranger.answer("/leave", page("location.href = '" + service.url("/stall") + "'"));
    view->load({.url = stranger.url("/leave")});
    ASSERT_TRUE(waitUntil([&] { return !service.requests("/stall").isEmpty(); }));
    view->evaluate("location.href = 'app://left'");
    ASSERT_TRUE(waitUntil([&] { return sources.contains("left"); }));
    service.release();

    EXPECT_EQ(sources, (QMap<QString, QString>{{"frame", "00 "},
                                               {"own", "01 " + origin},
                                               {"stranger", "01 " + stranger.url()},
                                               {"moved", "01 " + origin},
                                               {"bounced", "01 "},
                                               {"html", "01 " + stranger.url()},
                                               {"left", "01 "},
                                               {"program", "11 "}}));
}

TEST_F(Web, SharesCookiesWithRequestsAndAddsItsHeaders) {
    platform::CookieStore &store = platform::CookieStore::shared();
    store.setCookiesFromUrl({QNetworkCookie("ours", "1")}, QUrl(service.url("/")));
    serve("/", "<script>document.cookie = 'theirs=2'</script>");
    view->extraHeaders.set("X-User-Agent", "test");
    load(service.url("/"));

    const platform::HttpHeaders headers = service.requests("/").first().headers;
    EXPECT_EQ(headers.value("Cookie"), "ours=1");
    EXPECT_EQ(headers.value("X-User-Agent"), "test");
    EXPECT_TRUE(waitUntil([&] { return store.cookiesForUrl(QUrl(service.url("/"))).size() == 2; }));
}

} // namespace
} // namespace views
