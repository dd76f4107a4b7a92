#include "platform/clock.h"
#include "platform/main_thread.h"
#include "platform/notifications.h"
#include "platform/storage/files.h"
#include "samples.h"
#include "webimage/download/downloader.h"

#include <thread>

namespace webimage {
namespace {

using support::LoopbackService;
using testing::Pair;

class Download : public ImageService {
protected:
    Download() {
        for (const char *event : {"Start", "ReceiveResponse", "Stop", "Finish"}) {
            platform::observe(QString("WebImageDownload%1Notification").arg(event), &observer,
                              [this, event](const platform::Notification &) {
                                  EXPECT_TRUE(platform::isMainThread());
                                  events.append(event);
                              });
        }
    }

    DownloadQueue::Operation start(const QString &path, DownloadOptions options = {}) {
        return downloader.downloadImageWithURL(url(path), options, progress.callback(),
                                               results.callback());
    }

    /// Also waits for the slot to be free again.
    DownloadResult fetch(const RawUrl &address, DownloadOptions options = {}) {
        Recorder<DownloadResult> result;
        downloader.downloadImageWithURL(address, options, progress.callback(), result.callback());
        waitUntilIdle();
        EXPECT_EQ(result.values().size(), 1);
        return result.values().value(0);
    }

    void waitUntilIdle() {
        EXPECT_TRUE(waitUntil([this] { return downloader.currentDownloadCount() == 0; }));
        settle();
    }

    QStringList events;
    QObject observer;
    Recorder<DownloadResult> results;
    Recorder<std::pair<qint64, qint64>> progress;
    WebImageDownloader downloader;
};

TEST_F(Download, ReportsItsProgressItsEventsAndTheImage) {
    const QByteArray data = png(Qt::red);
    service.answer("/a@2x.png", {.body = data});
    QString activity;
    QObject indicator;
    for (int time = 0; time < 2; ++time)
        WebImageDownloader::connectActivityIndicator(
            &indicator, [&] { activity += '+'; }, [&] { activity += '-'; });

    const DownloadResult result = fetch(url("/a@2x.png"));
    EXPECT_EQ(result.image.size(), QSizeF(2, 1));
    EXPECT_EQ(result.data, data);
    EXPECT_THAT(progress.values().first(2), ElementsAre(Pair(0, -1), Pair(0, data.size())));
    EXPECT_THAT(progress.values().last(), Pair(data.size(), data.size()));
    EXPECT_THAT(events, ElementsAre("Start", "ReceiveResponse", "Stop", "Finish"));
    EXPECT_EQ(activity, "+-");

    ASSERT_TRUE(platform::writeFile(support::homePath("file"), data));
    EXPECT_EQ(fetch(RawUrl("file://" + support::homePath("file"))).data, data);
    EXPECT_FALSE(fetch({}).finished);
}

TEST_F(Download, EachFailureGivesOneErrorAndFreesItsSlot) {
    service.answer("/text", {.body = "text"});
    service.answer("/cut", {.body = encoded(noise()), .fault = Fault::Truncate});
    service.answer("/short", {.body = encoded(noise(), "JPEG").left(2000)});
    const QString urlDomain = platform::kUrlErrorDomain;
    const auto noPixels =
        platform::makeError("WebImageErrorDomain", 0, "Downloaded image has 0 pixels");
    const std::tuple<RawUrl, platform::Error, QString> cases[] = {
        {url("/missing"), {urlDomain, 404}, "Start Stop"},
        {url("/text"), noPixels, "Start ReceiveResponse Stop Finish"},
        {url("/short"), noPixels, "Start ReceiveResponse Stop Finish"},
        {RawUrl(LoopbackService::deadUrl()), urlError(platform::UrlError::CannotConnectToHost),
         "Start Stop"},
        {RawUrl("http://[bad"),
         platform::makeError(urlDomain, 0, "Connection can't be initialized"), ""}};
    for (const auto &[address, error, expectedEvents] : cases) {
        events.clear();
        EXPECT_EQ(fetch(address).error, error);
        EXPECT_EQ(events.join(' '), expectedEvents);
    }
    EXPECT_EQ(fetch(url("/cut")).error, urlError(platform::UrlError::ConnectionLost));
}

TEST_F(Download, AStalledReplyTimesOutAfterFifteenSeconds) {
    platform::freezeClock();
    downloader.setSettings({.downloadTimeout = 0});
    start("/slow");
    ASSERT_TRUE(service.waitForRequests(1));
    support::advance(14.9);
    EXPECT_TRUE(results.values().isEmpty());
    support::advance(0.1);
    EXPECT_EQ(results.await().error, urlError(platform::UrlError::TimedOut));
    waitUntilIdle();
}

TEST_F(Download, NotModifiedEndsLikeACancelWithTwoStops) {
    service.answer("/same", {.status = 304});
    const auto operation = start("/same");
    waitUntilIdle();
    EXPECT_TRUE(operation->isCancelled());
    EXPECT_TRUE(results.values().isEmpty());
    EXPECT_THAT(events, ElementsAre("Start", "Stop", "Stop"));
}

TEST_F(Download, CallersShareOneDownloadAndItsCancel) {
    const auto first = start("/slow");
    EXPECT_FALSE(start("/slow"));
    ASSERT_TRUE(service.waitForRequests(1));
    std::thread([&] { first->cancel(); }).join();
    EXPECT_TRUE(first->isFinished());

    EXPECT_TRUE(start("/slow"));
    EXPECT_FALSE(start("/slow"));
    service.release();
    waitUntilIdle();
    ASSERT_EQ(results.values().size(), 2);
    EXPECT_EQ(colorOf(results.await(0).image), Qt::green);
    EXPECT_EQ(results.await(0).image, results.await(1).image);
    EXPECT_EQ(service.requests().size(), 2);
}

TEST_F(Download, PartialImagesComeOnTheMainThreadBeforeTheWholeOne) {
    service.answer("/jpeg", {.body = encoded(noise(), "JPEG"), .fault = Fault::StallHalfway});
    Recorder<DownloadResult> byFormat[2];
    for (const int format : {0, 1}) {
        downloader.downloadImageWithURL(
            url(format ? "/jpeg" : "/half"), DownloadOption::Progressive, {},
            [record = byFormat[format].callback()](const DownloadResult &result) {
                EXPECT_EQ(platform::isMainThread(), !result.finished);
                record(result);
            });
        EXPECT_FALSE(byFormat[format].await().finished);
        EXPECT_EQ(byFormat[format].await().image.size(), QSizeF(128, 128));
    }
    ASSERT_TRUE(waitUntil(
        [&] { return colorOf(byFormat[0].values().last().image) == noise().pixelColor(0, 0); }));
    EXPECT_EQ(byFormat[0].values().last().image.bitmap().pixelColor(0, 127).alpha(), 0);

    service.release();
    waitUntilIdle();
    for (const auto &recorder : byFormat)
        EXPECT_TRUE(recorder.values().last().data);
}

TEST_F(Download, StartsByPriorityOrNewestFirst) {
    downloader.setMaxConcurrentDownloads(1);
    downloader.setSuspended(true);
    start("/low", DownloadOption::LowPriority);
    start("/1");
    start("/cancelled")->cancel();
    start("/2");
    start("/high", DownloadOption::LowPriority | DownloadOption::HighPriority);
    settle();
    EXPECT_TRUE(events.isEmpty());
    downloader.setSuspended(false);
    waitUntilIdle();
    EXPECT_EQ(requestedTargets().join(""), "/high/1/2/low");

    downloader.setMaxConcurrentDownloads(6);
    downloader.setSettings({.executionOrder = DownloadExecutionOrder::LIFO});
    downloader.setSuspended(true);
    for (const char *path : {"/a", "/b", "/c"})
        start(path);
    events.clear();
    downloader.setSuspended(false);
    waitUntilIdle();
    EXPECT_EQ(requestedTargets().mid(4).join(""), "/c/b/a");
    EXPECT_EQ(events.join(' '), "Start Stop Start Stop Start Stop");
}

TEST_F(Download, SendsHeadersCookiesAndCredentialsAsSet) {
    const auto sent = [&](const QByteArray &name, DownloadOptions options = {}) {
        fetch(url("/"), options);
        return service.requests().last().headers.value(name);
    };
    service.answer("/", {.headers = {{"Set-Cookie", "a=b"}}});
    EXPECT_EQ(sent("Accept"), "image/webp,image/*;q=0.8");
    EXPECT_EQ(sent("Cookie", DownloadOption::HandleCookies), std::nullopt);
    EXPECT_EQ(sent("Cookie", DownloadOption::HandleCookies), "a=b");
    EXPECT_EQ(sent("Cookie"), std::nullopt);

    downloader.setValue(std::nullopt, "Accept");
    EXPECT_EQ(sent("Accept"), std::nullopt);
    downloader.setValue("1", "X-Old");
    downloader.setSettings({.headersFilter = [](const RawUrl &, platform::HttpHeaders headers) {
        return platform::HttpHeaders{{"X-New", headers.value("X-Old").value()}};
    }});
    EXPECT_EQ(sent("X-New"), "1");
    EXPECT_EQ(sent("X-Old"), std::nullopt);

    service.answer("/login",
                   {.status = 401, .headers = {{"WWW-Authenticate", "Basic realm=\"r\""}}});
    downloader.setSettings({.username = "user", .password = "word"});
    EXPECT_EQ(fetch(url("/login")).error, platform::Error(platform::kUrlErrorDomain, 401));
    ASSERT_EQ(service.requests("/login").size(), 2);
    EXPECT_EQ(service.requests().last().headers.value("Authorization"), "Basic dXNlcjp3b3Jk");
}

TEST_F(Download, VerifiesCertificatesUnlessToldNotTo) {
    LoopbackService trusted(LoopbackService::Security::Trusted);
    LoopbackService untrusted(LoopbackService::Security::Untrusted);
    for (LoopbackService *secure : {&trusted, &untrusted})
        secure->answer("/", {.body = png(Qt::red), .headers = {{"Cache-Control", "max-age=9999"}}});
    const DownloadOptions cached = DownloadOption::UseURLCache;
    EXPECT_TRUE(fetch(RawUrl(trusted.url("/"))).image);
    EXPECT_TRUE(
        fetch(RawUrl(untrusted.url("/")), cached | DownloadOption::AllowInvalidCertificates).image);
    EXPECT_EQ(fetch(RawUrl(untrusted.url("/")), cached).error,
              urlError(platform::UrlError::CertificateUntrusted));
}

} // namespace
} // namespace webimage
