#include "platform/clock.h"
#include "platform/main_thread.h"
#include "platform/storage/files.h"
#include "samples.h"
#include "webimage/manager.h"
#include "webimage/prefetcher.h"

#include <future>
#include <thread>

namespace webimage {
namespace {

using testing::Pair;
using Counts = std::pair<qsizetype, qsizetype>;

class Manager : public ImageService {
protected:
    Manager() { manager.setDelegate(delegate); }

    /// Everything that the load reports.
    QList<LoadResult> load(const QString &path, WebImageLoadOptions options = {}) {
        Recorder<LoadResult> results;
        manager.downloadImageWithURL(service.url(path), options, {}, results.callback());
        EXPECT_TRUE(waitUntil([this] { return !manager.isRunning(); }));
        settle();
        return results.values();
    }

    LoadResult loadOnce(const QString &path, WebImageLoadOptions options = {}) {
        const QList<LoadResult> results = load(path, options);
        EXPECT_EQ(results.size(), 1);
        return results.value(0);
    }

    qint64 codeOf(const QString &path, WebImageLoadOptions options = {}) {
        return loadOnce(path, options).error.value_or(platform::Error()).code;
    }

    QByteArray fileOf(const QString &key) const {
        return platform::readFile(cache.defaultCachePathForKey(key)).value_or("");
    }

    WebImageManager &manager = WebImageManager::sharedManager();
    ImageCache &cache = manager.imageCache();
    std::shared_ptr<WebImageManagerDelegate> delegate = std::make_shared<WebImageManagerDelegate>();
};

TEST_F(Manager, DownloadsOnceAndThenAnswersFromMemoryOrTheDisk) {
    const LoadResult first = loadOnce("/red?%7e");
    EXPECT_EQ(first.source, ImageCacheSource::None);
    EXPECT_EQ(first.url, url("/red?%7e"));
    EXPECT_EQ(fileOf(service.url("/red?%7e")), png(Qt::red));

    Image atOnce;
    manager.downloadWithURL(first.url, {}, {},
                            [&](const Image &image, auto, auto, bool) { atOnce = image; });
    EXPECT_EQ(atOnce, first.image);
    cache.clearMemory();
    EXPECT_EQ(loadOnce("/red?%7e").source, ImageCacheSource::Disk);
    EXPECT_EQ(service.requests().size(), 1);

    loadOnce("/blue", LoadOption::MemoryOnly);
    EXPECT_TRUE(manager.cachedImageExistsForURL(url("/blue")));
    Recorder<bool> exists;
    manager.cachedImageExistsForURL(url("/blue"), exists.callback());
    manager.diskImageExistsForURL(url("/blue"), exists.callback());
    manager.saveImageToCache(first.image, url("/blue"));
    manager.diskImageExistsForURL(url("/blue"), exists.callback());
    settle();
    EXPECT_THAT(exists.values(), ElementsAre(true, false, true));
}

TEST_F(Manager, RefusesAUrlThatFailedUnlessTheFailureWasPassing) {
    EXPECT_EQ(codeOf("/not a url %"), -1100);
    EXPECT_EQ(codeOf("/later"), 404);
    service.answer("/later", {.body = png(Qt::red)});
    EXPECT_EQ(codeOf("/later"), -1100);
    EXPECT_EQ(codeOf("/later", LoadOption::RetryFailedURLs), 0);
    EXPECT_EQ(codeOf("/later"), 0);

    support::setNetwork("none");
    EXPECT_EQ(codeOf("/slow"), -1009);
    support::setNetwork("wifi");
    Recorder<LoadResult> results;
    manager.downloadImageWithURL(url("/slow"), {}, {}, results.callback());
    ASSERT_TRUE(service.waitForRequests(1, "/slow"));
    support::advance(15);
    EXPECT_EQ(results.await().error, urlError(platform::UrlError::TimedOut));
    service.release();
    EXPECT_EQ(codeOf("/slow"), 0);
}

TEST_F(Manager, TranslatesItsOptionsForTheDownloader) {
    int bits = -1;
    manager.imageDownloader().setSettings(
        {.operationClass = [&](auto request, auto options, auto callbacks) {
            bits = options.toInt();
            return std::make_shared<WebImageDownloaderOperation>(request, options, callbacks);
        }});
    const std::pair<int, int> cases[] = {{2, 1},   {8, 2},    {16, 4},    {32, 16},
                                         {64, 32}, {128, 64}, {256, 128}, {1 | 4 | 512 | 1024, 0}};
    for (const auto &[given, expected] : cases) {
        load("/red?" + QString::number(given), WebImageLoadOptions::fromInt(given));
        EXPECT_EQ(bits, expected) << given;
    }
    load("/red?2", LoadOption::RefreshCached | LoadOption::Progressive);
    EXPECT_EQ(bits, 4 | 8);
}

TEST_F(Manager, ARefreshReportsAgainUnlessTheUrlCacheAnswers) {
    service.answer("/fresh",
                   {.body = png(Qt::blue), .headers = {{"Cache-Control", "max-age=9999"}}});
    manager.saveImageToCache(Image(plain(Qt::red)), url("/fresh"));
    const QList<LoadResult> results = load("/fresh", LoadOption::RefreshCached);
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(colorOf(results[0].image), Qt::red);
    EXPECT_EQ(colorOf(results[1].image), Qt::blue);

    EXPECT_EQ(loadOnce("/fresh", LoadOption::RefreshCached).source, ImageCacheSource::Memory);
    EXPECT_EQ(service.requests().size(), 1);
    platform::removeAllCachedResponses();
    EXPECT_EQ(load("/fresh", LoadOption::RefreshCached).size(), 2);
}

TEST_F(Manager, FollowsTheVetoTheTransformAndTheKeyFilter) {
    service.answer("/gif", {.body = gif({5, 5})});
    manager.setCacheKeyFilter([](const RawUrl &address) { return address.path() + "@2x.png"; });
    delegate->shouldDownloadImageForURL = [](const RawUrl &address) {
        return address.path() != "/blue";
    };
    delegate->transformDownloadedImage = [](const Image &image, const RawUrl &) {
        EXPECT_FALSE(platform::isMainThread());
        EXPECT_EQ(image.scale(), 2);
        return Image(plain(Qt::yellow));
    };

    const LoadResult vetoed = loadOnce("/blue");
    EXPECT_FALSE(vetoed.image || vetoed.error || vetoed.source != ImageCacheSource::None);
    EXPECT_EQ(colorOf(loadOnce("/red").image), Qt::yellow);
    EXPECT_EQ(colorOf(QImage::fromData(fileOf("/red@2x.png"))), Qt::yellow);
    EXPECT_TRUE(loadOnce("/gif").image.isAnimated());
    cache.removeImageForKey("/gif@2x.png");
    EXPECT_EQ(colorOf(loadOnce("/gif", LoadOption::TransformAnimated).image), Qt::yellow);
}

TEST_F(Manager, ACancelledLoadIsSilentAndOffTheListAtEveryStage) {
    Recorder<LoadResult> results;
    manager.downloadImageWithURL(url("/red"), {}, {}, results.callback())->cancel();
    EXPECT_FALSE(manager.isRunning());

    manager.downloadImageWithURL(url("/slow"), {}, {}, results.callback());
    ASSERT_TRUE(service.waitForRequests(1));
    manager.cancelAll();
    EXPECT_FALSE(manager.isRunning());
    EXPECT_EQ(manager.imageDownloader().currentDownloadCount(), 0);

    std::promise<void> gate;
    delegate->transformDownloadedImage = [opened = gate.get_future().share()](const Image &image,
                                                                              const RawUrl &) {
        opened.wait();
        return image;
    };
    const auto transforming = manager.downloadImageWithURL(url("/red"), {}, {}, results.callback());
    manager.downloadImageWithURL(url("/blue"), {}, {}, results.callback());
    EXPECT_TRUE(waitUntil([this] { return !manager.isRunning(); }));
    transforming->cancel();
    gate.set_value();
    settle();
    ASSERT_EQ(results.values().size(), 1);
    EXPECT_EQ(results.await().url, url("/blue"));
}

TEST_F(Manager, LoadsAndCancelsFromSeveralThreadsLeaveNothingBehind) {
    std::atomic<int> unanswered = 0;
    std::atomic<int> working = 4;
    const auto work = [&](int thread) {
        for (int round = 0; round < 30; ++round) {
            const RawUrl kept = url(QString("/red?%1").arg(round % 7));
            ++unanswered;
            manager.downloadImageWithURL(kept, {}, {}, [&](const LoadResult &result) {
                EXPECT_TRUE(platform::isMainThread() && result.image);
                --unanswered;
            });
            const RawUrl dropped = url(QString("/blue?%1").arg((round + thread) % 5));
            const auto operation = manager.downloadImageWithURL(dropped, {}, {}, {});
            cache.removeImageForKey(round % 2 ? kept.text() : dropped.text());
            cache.getSize();
            operation->cancel();
        }
        --working;
    };
    std::vector<std::jthread> threads;
    for (int thread = 0; thread < 4; ++thread)
        threads.emplace_back(work, thread);
    EXPECT_TRUE(waitUntil([&] {
        return working == 0 && unanswered == 0 && !manager.isRunning() &&
               manager.imageDownloader().currentDownloadCount() == 0;
    }));
}

class Prefetcher : public ImageService {
protected:
    Recorder<Counts> progress;
    Recorder<Counts> ends;
    WebImagePrefetcher prefetcher;
};

TEST_F(Prefetcher, SlidesAWindowOfThreeOverTheBatch) {
    Recorder<Counts> told;
    QStringList paths;
    const auto delegate = std::make_shared<WebImagePrefetcherDelegate>(WebImagePrefetcherDelegate{
        [&](const RawUrl &address, auto, auto) { paths.append(address.path()); }, told.callback()});
    const auto queue = std::make_shared<platform::SerialQueue>("prefetch");
    prefetcher.delegate = delegate;
    prefetcher.prefetcherQueue = queue;
    prefetcher.prefetchURLs({url("/slow?1"), url("/missing"), url("/slow?2"), url("/slow?3"), {}},
                            progress.callback(), ends.callback());
    EXPECT_EQ(prefetcher.status().requestedCount, 3);
    ASSERT_TRUE(service.waitForRequests(4));
    settle();
    EXPECT_EQ(prefetcher.status().requestedCount, 4);
    EXPECT_THAT(paths, ElementsAre("/missing"));

    service.release();
    EXPECT_THAT(ends.await(), Pair(5, 2));
    EXPECT_THAT(told.values(), ElementsAre(Pair(3, 2)));
    EXPECT_THAT(progress.values(),
                ElementsAre(Pair(1, 5), Pair(2, 5), Pair(3, 5), Pair(4, 5), Pair(5, 5)));
    EXPECT_TRUE(prefetcher.manager().cachedImageExistsForURL(url("/slow?3")));
}

TEST_F(Prefetcher, CallbacksMayStartTheNextBatchOrDestroyThePrefetcher) {
    prefetcher.prefetchURLs({}, progress.callback(), ends.callback());
    prefetcher.prefetchURLs({url("/slow")}, progress.callback(), ends.callback());
    prefetcher.prefetchURLs({url("/red")}, {}, [&](auto, auto) {
        prefetcher.options = LoadOption::RefreshCached;
        prefetcher.prefetchURLs({url("/red"), url("/blue")}, progress.callback(), ends.callback());
    });
    ASSERT_TRUE(
        waitUntil([&] { return ends.values().size() > 1 && !prefetcher.manager().isRunning(); }));
    EXPECT_THAT(ends.values(), ElementsAre(Pair(0, 0), Pair(2, 0)));
    EXPECT_THAT(progress.values(), ElementsAre(Pair(1, 2), Pair(2, 2)));

    auto doomed = std::make_unique<WebImagePrefetcher>();
    doomed->prefetchURLs(
        {url("/red"), url("/blue")}, [&](auto, auto) { doomed.reset(); }, ends.callback());
    settle();
    EXPECT_FALSE(doomed);
    EXPECT_EQ(ends.values().size(), 2);
}

} // namespace
} // namespace webimage
