#include "platform/notifications.h"
#include "platform/storage/files.h"
#include "support/png_files.h"
#include "webimage/image/decoding.h"
#include "webimage/image/formats.h"
#include "webimage/image_world.h"

#include <future>

namespace webimage {
namespace {

using namespace support;
using testing::ElementsAre;
using testing::IsEmpty;

// What a caller may only look at, it cannot change.
static_assert(std::is_const_v<std::remove_reference_t<
                  decltype(std::declval<const WebImageDownloader &>().downloadQueue())>>);

class Downloads : public ImageWorld {
protected:
    Downloads() {
        for (const QString &name :
             {kDownloadStartNotification, kDownloadReceiveResponseNotification,
              kDownloadStopNotification, kDownloadFinishNotification}) {
            platform::observe(name, &observer, [this, name](const auto &) {
                events.append(name.mid(16).chopped(12));
            });
        }
    }

    DownloadQueue::Operation start(const RawUrl &address, DownloadOptions options = {}) {
        return downloader.downloadImageWithURL(
            address, options,
            [this](qint64 received, qint64 expected) {
                const std::lock_guard lock(mutex);
                progress.append({received, expected});
            },
            [this](const DownloadResult &result) {
                const std::lock_guard lock(mutex);
                results.append(result);
            });
    }

    DownloadResult download(const RawUrl &address, DownloadOptions options = {}) {
        start(address, options);
        awaitIdle();
        return results.last();
    }

    void configure(const std::function<void(WebImageDownloader::Settings &)> &change) {
        WebImageDownloader::Settings settings = downloader.settings();
        change(settings);
        downloader.setSettings(settings);
    }

    QObject observer;
    QStringList events;
    std::mutex mutex;
    QList<std::pair<qint64, qint64>> progress;
    QList<DownloadResult> results;
};

TEST_F(Downloads, OneTransferServesAllWhoAskAndACancelSilencesThemAll) {
    downloader.setSuspended(true);
    EXPECT_NE(start(url("/5")), nullptr);
    EXPECT_EQ(downloader.downloadImageWithURL(
                  url("/5"), {}, {}, [this](const auto &result) { results.append(result); }),
              nullptr);
    downloader.setSuspended(false);
    awaitIdle();
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0].image, results[1].image);
    EXPECT_EQ(results[0].data, png(5));
    EXPECT_THAT(progress.first(2), ElementsAre(std::pair(0, -1), std::pair(0, png(5).size())));
    EXPECT_THAT(events, ElementsAre("Start", "ReceiveResponse", "Stop", "Finish"));
    ASSERT_THAT(paths(), ElementsAre("/5"));
    EXPECT_EQ(service.requests().first().headers.value("Accept"), "image/webp,image/*;q=0.8");

    results.clear();
    service.answer("/slow", {.body = png(1), .fault = Fault::Stall});
    const auto operation = start(url("/slow"));
    start(url("/slow"));
    ASSERT_TRUE(service.waitForRequests(1, "/slow"));
    operation->cancel();
    service.release();
    awaitIdle();
    EXPECT_THAT(results, IsEmpty());
}

TEST_F(Downloads, CallersOfAUrlAreToldByTheCallbacksOfItsFirstUntilItFinishes) {
    int created = 0;
    WebImageDownloaderOperation::Callbacks callbacks;
    const auto add = [&](const QString &name, const RawUrl &address) {
        downloader.addProgressCallback(
            [this, name](qint64 received, qint64) {
                const std::lock_guard lock(mutex);
                events.append(name + QString::number(received));
            },
            [this, name](const DownloadResult &result) {
                events.append(name + (result.finished ? " done" : " partly"));
            },
            address,
            [&](WebImageDownloaderOperation::Callbacks made) {
                ++created;
                callbacks = std::move(made);
            });
    };
    add("a", url("/7"));
    add("b", url("/7"));
    add("c", RawUrl());
    EXPECT_EQ(created, 1);
    EXPECT_THAT(events, ElementsAre("c partly"));
    ASSERT_EQ(downloader.URLCallbacks().keys(), QStringList{url("/7").text()});
    EXPECT_EQ(downloader.URLCallbacks().value(url("/7").text()).size(), 2);

    events.clear();
    callbacks.progress(3, 9);
    callbacks.completed({.finished = false});
    callbacks.completed({.finished = true});
    EXPECT_THAT(events, ElementsAre("a3", "b3", "a partly", "b partly", "a done", "b done"));
    EXPECT_THAT(downloader.URLCallbacks(), IsEmpty());
    add("d", url("/7"));
    EXPECT_EQ(created, 2);
    callbacks.cancelled();
    EXPECT_THAT(downloader.URLCallbacks(), IsEmpty());
    EXPECT_THAT(paths(), IsEmpty());
}

TEST_F(Downloads, ACallerWithoutAStartJoinsOnlyARunningDownloadAndMayHoldTheCallers) {
    QStringList told;
    const auto join = [&](const QString &name, const RawUrl &address) {
        downloader.addProgressCallback({},
                                       [&told, name](const DownloadResult &result) {
                                           told.append(name +
                                                       (result.finished ? " done" : " unstarted"));
                                       },
                                       address, {});
    };
    join("alone", url("/3"));
    EXPECT_THAT(told, ElementsAre("alone unstarted"));
    EXPECT_THAT(downloader.URLCallbacks(), IsEmpty());

    downloader.setSuspended(true);
    start(url("/3"));
    downloader.barrierQueue().sync([&] {
        EXPECT_EQ(downloader.URLCallbacks().value(url("/3").text()).size(), 1);
        join("rider", url("/3"));
        downloader.barrierQueue().sync([&] { EXPECT_EQ(downloader.URLCallbacks().size(), 1); });
    });
    EXPECT_EQ(downloader.URLCallbacks().value(url("/3").text()).size(), 2);
    downloader.setSuspended(false);
    awaitIdle();
    EXPECT_THAT(told, ElementsAre("alone unstarted", "rider done"));
    EXPECT_EQ(results.size(), 1);
}

TEST_F(Downloads, EachFailureIsReportedOnceAndFreesItsSlot) {
    downloader.setMaxConcurrentDownloads(1);
    service.answer("/noise", {.body = "noise"});
    service.answer("/cut", {.body = png(99), .fault = Fault::Truncate});
    service.answer("/stalled", {.fault = Fault::Stall});
    service.answer("/unchanged", {.status = 304});
    EXPECT_EQ(download(RawUrl("http://[")).error.value().description(),
              "Connection can't be initialized");
    EXPECT_EQ(download(url("/noise")).error.value().description(), "Downloaded image has 0 pixels");
    EXPECT_EQ(download(url("/missing")).error.value().code, 404);
    EXPECT_EQ(download(url("/cut")).error.value().code, -1005);

    start(url("/stalled"));
    ASSERT_TRUE(service.waitForRequests(1, "/stalled"));
    advance(15);
    awaitIdle();
    EXPECT_EQ(results.last().error.value().code, -1001);

    events.clear();
    download(url("/unchanged"));
    EXPECT_THAT(events, ElementsAre("Start", "Stop", "Stop"));
    EXPECT_EQ(results.size(), 5);
}

TEST_F(Downloads, AResetOperationSaysNothingMoreAndEndsByItself) {
    downloader.setMaxConcurrentDownloads(1);
    service.answer("/stalled", {.body = png(1), .fault = Fault::Stall});
    service.answer("/waiting", {.body = png(2)});
    const auto running = start(url("/stalled"));
    const auto waiting = start(url("/waiting"));
    ASSERT_TRUE(service.waitForRequests(1, "/stalled"));
    waiting->reset();

    // Without its connection a running one cannot go on, and one reset before its start still
    // ends when its download does; neither keeps the only place.
    running->reset();
    EXPECT_FALSE(running->holdsConnection());
    EXPECT_TRUE(running->isFinished());
    ASSERT_TRUE(service.waitForRequests(1, "/waiting"));
    awaitIdle();
    EXPECT_TRUE(waiting->isFinished());
    service.release();
    running->cancel();
    running->done();
    running->done();
    settle();
    EXPECT_THAT(results, IsEmpty());
    EXPECT_THAT(progress, ElementsAre(std::pair(0, -1)));
    EXPECT_TRUE(download(url("/2")).image);
}

TEST_F(Downloads, OneWhoseBodyHasComeHoldsNoSlotWhileItDecodes) {
    downloader.setMaxConcurrentDownloads(1);
    std::promise<void> released;
    const std::shared_future<void> release = released.get_future().share();
    downloader.downloadImageWithURL(url("/1"), {}, {},
                                    [release](const DownloadResult &) { release.wait(); });
    start(url("/2"));
    // The first one's answer is held back, so the second can only be sent beside it.
    EXPECT_TRUE(service.waitForRequests(1, "/2"));
    released.set_value();
    awaitIdle();
    ASSERT_EQ(results.size(), 1);
    EXPECT_TRUE(results.first().image);
}

TEST_F(Downloads, AHeldCompletionHoldsUpNoOtherDownload) {
    std::promise<void> released;
    const std::shared_future<void> release = released.get_future().share();
    std::atomic<bool> holding = false;
    downloader.downloadImageWithURL(url("/1"), {}, {}, [&holding, release](const DownloadResult &) {
        holding = true;
        release.wait();
    });
    ASSERT_TRUE(waitUntil([&] { return holding.load(); }));
    for (int width = 2; width <= 33; ++width)
        start(url("/" + QString::number(width)));
    qsizetype came = 0;
    std::ignore = waitUntil([&] {
        const std::lock_guard lock(mutex);
        return (came = results.size()) == 32;
    });
    released.set_value();
    EXPECT_EQ(came, 32) << "came while one completion was held";
    EXPECT_EQ(service.requests().size(), 33);
    awaitIdle();
}

TEST_F(Downloads, PartialImagesComeBeforeTheWholeOne) {
    // A picture that has not all come is no damaged one, and nothing is said of it.
    const StderrCapture stderrCapture;
    service.answer("/large", {.body = png(200, 200), .fault = Fault::StallHalfway});
    start(url("/large"), DownloadOption::Progressive);
    ASSERT_TRUE(waitUntil([this] { return !results.isEmpty(); }));
    EXPECT_FALSE(results.first().finished);
    EXPECT_EQ(results.first().image.size(), QSizeF(200, 200));
    const auto newestPixel = [this](int row) {
        return results.last().image.bitmap().pixelColor(0, row);
    };
    EXPECT_TRUE(waitUntil([&] { return newestPixel(50) == bitmap(200, 200).pixelColor(0, 50); }));
    EXPECT_EQ(newestPixel(199).alpha(), 0);
    service.release();
    awaitIdle();
    EXPECT_EQ(std::ranges::count(results, true, &DownloadResult::finished), 1);
    EXPECT_TRUE(results.last().finished);

    results.clear();
    service.answer("/photo", {.body = platform::encodeJpeg(bitmap(200, 200), 0.9),
                              .fault = Fault::StallHalfway});
    start(url("/photo"), DownloadOption::Progressive);
    ASSERT_TRUE(waitUntil([this] { return !results.isEmpty(); }));
    EXPECT_EQ(results.first().image.size(), QSizeF(200, 200));
    service.release();
    awaitIdle();
    EXPECT_TRUE(results.last().finished);
    EXPECT_EQ(stderrCapture.text(), "");
}

TEST_F(Downloads, APngWhoseChunksDoNotFitCostsLittleAndSaysNothing) {
    // Half of the longer one holds the claim, so that it is decoded while it comes.
    service.answer("/coming", {.body = pngClaimingAGigabyte() + QByteArray(64, 'x'),
                               .fault = Fault::StallHalfway});
    service.answer("/whole", {.body = pngClaimingAGigabyte()});
    ASSERT_TRUE(platform::writeFile(ImageCache::cachePathForKey("stored", cache.diskCachePath()),
                                    pngClaimingAGigabyte()));

    const qint64 peak = peakResidentBytes();
    const StderrCapture stderrCapture;
    start(url("/coming"), DownloadOption::Progressive);
    ASSERT_TRUE(service.waitForRequests(1, "/coming"));
    ASSERT_TRUE(waitUntil([this] {
        const std::lock_guard lock(mutex);
        return !progress.isEmpty() && progress.last().first > 0;
    }));
    service.release();
    EXPECT_FALSE(download(url("/whole")).image);
    EXPECT_FALSE(cache.imageFromDiskCacheForKey("stored"));
    ASSERT_EQ(results.size(), 2);
    EXPECT_FALSE(results.first().image);
    EXPECT_TRUE(results.first().finished);
    EXPECT_EQ(stderrCapture.text(), "");
    EXPECT_LT(peakResidentBytes() - peak, 50 << 20);
}

TEST_F(Downloads, APngTooLargeToDecodeIsRefusedFromItsHeaderAtEveryStep) {
    const QByteArray large = pngOfZeros(30000, 30000, PngColours::Rgba);
    const QByteArray grey = pngOfZeros(20000, 20000, PngColours::Grey);
    for (const auto &[name, bytes] : {std::pair("RGBA", large), std::pair("grey", grey)}) {
        ASSERT_TRUE(
            platform::writeFile(ImageCache::cachePathForKey(name, cache.diskCachePath()), bytes));
        resetInflatedBytes();
        EXPECT_FALSE(imageWithData(bytes)) << name;
        EXPECT_FALSE(animatedGIFWithData(bytes)) << name;
        EXPECT_FALSE(partialImageWithData(bytes.first(bytes.size() / 2))) << name;
        EXPECT_TRUE(isCutShort(bytes)) << name;
        EXPECT_FALSE(cache.imageFromDiskCacheForKey(name)) << name;
        EXPECT_EQ(inflatedBytes(), 0) << name;
    }

    // Each piece that comes is decoded as a partial picture, and the whole at the end.
    service.answer("/whole", {.body = large, .contentType = "image/png"});
    service.answer("/coming",
                   {.body = large, .contentType = "image/png", .fault = Fault::StallHalfway});
    resetInflatedBytes();
    EXPECT_FALSE(download(url("/whole")).image);
    start(url("/coming"), DownloadOption::Progressive);
    ASSERT_TRUE(waitUntil([&] {
        const std::lock_guard lock(mutex);
        return !progress.isEmpty() && progress.last().first >= large.size() / 2;
    }));
    service.release();
    awaitIdle();
    EXPECT_EQ(inflatedBytes(), 0);
    ASSERT_EQ(results.size(), 2);
    EXPECT_FALSE(results.last().image);
    EXPECT_TRUE(results.last().finished);
}

TEST_F(Downloads, StartByPriorityOrNewestFirst) {
    downloader.setMaxConcurrentDownloads(1);
    const auto run = [this](const QList<DownloadOptions> &options) {
        downloader.setSuspended(true);
        for (int i = 0; i < options.size(); ++i)
            start(url('/' + QString::number(i + 1)), options[i]);
        downloader.setSuspended(false);
        awaitIdle();
        return paths().last(options.size()).join("");
    };
    using enum DownloadOption;
    EXPECT_EQ(run({LowPriority, {}, LowPriority | HighPriority, {}}), "/3/2/4/1");
    downloader.setMaxConcurrentDownloads(6);
    configure([](auto &settings) { settings.executionOrder = DownloadExecutionOrder::LIFO; });
    EXPECT_EQ(run({{}, {}, {}}), "/3/2/1");
}

TEST_F(Downloads, CookiesCertificatesAndCredentialsNeedTheirOption) {
    service.answer("/cookie", {.body = png(1), .headers = {{"Set-Cookie", "a=1"}}});
    const auto cookieSent = [this](DownloadOptions options) {
        download(url("/cookie"), options);
        return service.requests().last().headers.value("Cookie").has_value();
    };
    EXPECT_FALSE(cookieSent({}));
    EXPECT_FALSE(cookieSent(DownloadOption::HandleCookies));
    EXPECT_TRUE(cookieSent(DownloadOption::HandleCookies));
    EXPECT_FALSE(cookieSent({}));

    LoopbackService untrusted(LoopbackService::Security::Untrusted);
    untrusted.answer("/", {.body = png(1)});
    EXPECT_TRUE(
        download(RawUrl(untrusted.url("/")), DownloadOption::AllowInvalidCertificates).image);
    EXPECT_FALSE(download(RawUrl(untrusted.url("/"))).image);

    service.answer("/locked",
                   {.status = 401, .headers = {{"WWW-Authenticate", "Basic realm=\"r\""}}});
    configure([](auto &settings) {
        settings.username = "user";
        settings.password = "word";
        settings.headersFilter = [](const RawUrl &, const auto &) {
            return platform::HttpHeaders{{"X-Own", "1"}};
        };
    });
    EXPECT_EQ(download(url("/locked")).error.value().code, 401);
    ASSERT_EQ(service.requests("/locked").size(), 2);
    EXPECT_EQ(service.requests().last().headers.value("X-Own"), "1");
}

} // namespace
} // namespace webimage
