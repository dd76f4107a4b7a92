#include "webimage/image_world.h"
#include "webimage/prefetcher.h"
#include "webimage/views/view_loading.h"

#include <future>
#include <thread>

namespace webimage {
namespace {

using namespace support;
using testing::ElementsAre;
using Source = ImageCacheSource;

using Manager = ImageWorld;

TEST_F(Manager, GoesFromTheNetworkToMemoryToTheDisk) {
    manager.setCacheKeyFilter([](const RawUrl &address) { return address.path(); });
    EXPECT_EQ(load(url("/3?a")).first().source, Source::None);
    EXPECT_EQ(load(url("/3?b")).first().source, Source::Memory);
    load(url("/4"), LoadOption::MemoryOnly);
    cache.clearMemory();
    EXPECT_EQ(load(url("/3")).first().source, Source::Disk);
    EXPECT_FALSE(manager.cachedImageExistsForURL(url("/4")));
    EXPECT_THAT(paths(), ElementsAre("/3", "/4"));
}

TEST_F(Manager, RemembersAFailedUrlUnlessTheFailureWasPassing) {
    EXPECT_EQ(load(url("/late")).first().error.value().code, 404);
    service.answer("/late", {.body = png(1)});
    EXPECT_EQ(load(url("/late")).first().error.value().code, -1100);
    EXPECT_TRUE(load(url("/late"), LoadOption::RetryFailedURLs).first().image);
    EXPECT_TRUE(load(url("/late")).first().image);

    setNetwork("none");
    EXPECT_EQ(load(url("/2")).first().error.value().code, -1009);
    setNetwork("wifi");
    EXPECT_TRUE(load(url("/2")).first().image);
}

TEST_F(Manager, ShowsItsFailedUrlsItsLoadsAndTheDownloadersLast) {
    EXPECT_EQ(load(url("/gone")).first().error.value().code, 404);
    EXPECT_TRUE(manager.failedURLs().contains(url("/gone").text()));

    std::optional<LoadResult> result;
    const auto operation = manager.downloadImageWithURL(
        url("/3"), {}, {}, [&](const LoadResult &answer) { result = answer; });
    EXPECT_THAT(manager.runningOperations(), ElementsAre(operation));
    WebImageDownloader::Settings settings = downloader.settings();
    settings.executionOrder = DownloadExecutionOrder::LIFO;
    downloader.setSettings(settings);
    const auto download = downloader.downloadImageWithURL(url("/4"), {}, {}, {});
    EXPECT_EQ(downloader.lastAddedOperation(), download);
    awaitIdle();
    ASSERT_TRUE(result && result->image);
    EXPECT_TRUE(manager.runningOperations().isEmpty());
    EXPECT_EQ(downloader.HTTPHeaders().value("Accept"), "image/webp,image/*;q=0.8");
}

TEST_F(Manager, ARefreshReportsTwiceUnlessTheUrlCacheAnswers) {
    manager.saveImageToCache(Image(bitmap(9)), url("/fresh"));
    service.answer("/fresh", {.body = png(2),
                              .headers = {{"Cache-Control", "max-age=3600"},
                                          {"Date", QLocale::c()
                                                       .toString(QDateTime::currentDateTimeUtc(),
                                                                 "ddd, dd MMM yyyy hh:mm:ss 'GMT'")
                                                       .toUtf8()}}});
    const QList<LoadResult> results = load(url("/fresh"), LoadOption::RefreshCached);
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0].image.size().width(), 9);
    EXPECT_EQ(results[1].image.size().width(), 2);
    EXPECT_EQ(load(url("/fresh"), LoadOption::RefreshCached).size(), 1);
}

TEST_F(Manager, TheDelegateVetoesAndTransforms) {
    const auto delegate = std::make_shared<WebImageManagerDelegate>(
        WebImageManagerDelegate{[](const RawUrl &address) { return address.path() != "/1"; },
                                [](const Image &, const RawUrl &) { return Image(bitmap(7)); }});
    manager.setDelegate(delegate);
    const LoadResult vetoed = load(url("/1")).first();
    EXPECT_FALSE(vetoed.image || vetoed.error);
    EXPECT_EQ(load(url("/2")).first().image.size().width(), 7);
    cache.clearMemory();
    EXPECT_EQ(load(url("/2")).first().image.size().width(), 7);

    service.answer("/moving", {.body = gif({1, 1})});
    EXPECT_TRUE(load(url("/moving")).first().image.isAnimated());
    EXPECT_FALSE(
        load(url("/moving?again"), LoadOption::TransformAnimated).first().image.isAnimated());
}

TEST_F(Manager, ACancelledLoadIsSilentAndLeavesTheListFromAnyThread) {
    manager.downloadImageWithURL(url("/1"), {}, {}, [](const auto &) { ADD_FAILURE(); })->cancel();
    EXPECT_FALSE(manager.isRunning());

    std::atomic<int> working = 4;
    std::vector<std::jthread> threads;
    for (int thread = 0; thread < 4; ++thread) {
        threads.emplace_back([&, thread] {
            for (int i = 1; i <= 60; ++i) {
                const auto operation = manager.downloadImageWithURL(
                    url(QString("/%1").arg(100 * thread + i)), {}, {}, {});
                if (i % 3 == 0)
                    operation->cancel();
                if (i % 25 == 0)
                    manager.cancelAll();
            }
            --working;
        });
    }
    ASSERT_TRUE(waitUntil([&] { return working == 0; }));
    awaitIdle();
    EXPECT_TRUE(load(url("/999")).first().image);
}

TEST_F(Manager, ALoadInItsTransformReportsUnlessItIsCancelled) {
    std::promise<void> gate;
    const auto delegate = std::make_shared<WebImageManagerDelegate>();
    delegate->transformDownloadedImage = [opened = gate.get_future().share()](const Image &image,
                                                                              const RawUrl &) {
        opened.wait();
        return image;
    };
    manager.setDelegate(delegate);
    QStringList reported;
    const auto report = [&](const LoadResult &result) { reported.append(result.url.path()); };
    const auto cancelled = manager.downloadImageWithURL(url("/1"), {}, {}, report);
    manager.downloadImageWithURL(url("/2"), {}, {}, report);
    EXPECT_TRUE(waitUntil([this] { return !manager.isRunning(); }));
    cancelled->cancel();
    gate.set_value();
    settle();
    EXPECT_THAT(reported, ElementsAre("/2"));
}

TEST_F(Manager, TranslatesItsOptionsForTheDownloader) {
    // The shared downloader keeps its settings after the test, so they own what they write to.
    const auto bits = std::make_shared<int>(-1);
    downloader.setSettings({.operationClass = [bits](auto request, auto options, auto callbacks) {
        *bits = options.toInt();
        return std::make_shared<WebImageDownloaderOperation>(request, options, callbacks);
    }});
    const std::pair<int, int> cases[] = {{2, 1},   {8, 2},    {16, 4},    {32, 16},
                                         {64, 32}, {128, 64}, {256, 128}, {1 | 4 | 512 | 1024, 0}};
    for (const auto &[given, expected] : cases) {
        load(url("/1?" + QString::number(given)), WebImageLoadOptions::fromInt(given));
        EXPECT_EQ(*bits, expected) << given;
    }
    load(url("/1?2"), LoadOption::RefreshCached | LoadOption::Progressive);
    EXPECT_EQ(*bits, 4 | 8);
}

using Views = ImageWorld;

TEST_F(Views, OnlyTheNewestLoadOfALivingViewIsShownAndReported) {
    const platform::Picture placeholder(bitmap(50));
    QStringList reports;
    const auto report = [&](const Image &image, const ViewCompletion::Error &error, Source) {
        reports.append(QString::number(error ? double(error->code) : image.size().width()));
    };
    views::ImageView view;
    setImageWithURL(&view, url("/1"), {}, {}, {}, report);
    setImageWithURL(&view, url("/2"), placeholder, {}, {}, report);
    setHighlightedImageWithURL(&view, url("/3"));
    setImageWithURL(std::make_unique<views::ImageView>().get(), url("/4"), {}, {}, {}, report);
    EXPECT_EQ(view.picture(), placeholder);
    awaitIdle();
    EXPECT_EQ(view.picture().size().width(), 2);
    EXPECT_EQ(view.highlightedPicture().size().width(), 3);

    setImageWithURL(&view, RawUrl(), placeholder, LoadOption::DelayPlaceholder, {}, report);
    setImageWithURL(&view, url("/missing"), placeholder, LoadOption::DelayPlaceholder, {}, report);
    EXPECT_NE(view.picture(), placeholder);
    awaitIdle();
    EXPECT_EQ(view.picture(), placeholder);
    EXPECT_THAT(reports, ElementsAre("2", "-1", "404"));
}

TEST_F(Views, ButtonsAnnotationsAndFramesEachFillTheirOwnPlace) {
    using views::ControlState;
    views::Button button;
    AnnotationView annotation;
    views::ImageView film;
    setImageWithURL(&button, url("/1"), ControlState::Normal);
    setBackgroundImageWithURL(&button, url("/2"), ControlState::Normal);
    setImageWithURL(&annotation, url("/3"));
    setAnimationImagesWithURLs(&film, {url("/4"), url("/missing")});
    awaitIdle();
    setAnimationImagesWithURLs(&film, {url("/1")});

    setImageWithURL(&button, url("/5"), ControlState::Highlighted);
    setImageWithURL(&button, RawUrl(), ControlState::Highlighted);
    setImageWithURL(&button, url("/6"), ControlState::Disabled);
    EXPECT_EQ(imageURLStorage(&button),
              (QMap<ControlState, RawUrl>{{ControlState::Normal, url("/1")},
                                          {ControlState::Disabled, url("/6")}}));

    button.setSelected(true);
    EXPECT_EQ(currentImageURL(&button), url("/1"));
    EXPECT_EQ(button.picture().size().width(), 1);
    EXPECT_EQ(button.backgroundPicture().size().width(), 2);
    EXPECT_EQ(annotation.width(), 3);
    ASSERT_EQ(film.frames().size(), 2);
    EXPECT_EQ(film.frames().last().size().width(), 1);
    EXPECT_TRUE(film.isAnimating());
}

TEST_F(Views, ACompletionFromMemoryMayLoadAgainOrDestroyTheView) {
    manager.saveImageToCache(Image(bitmap(9)), url("/1"));
    auto view = std::make_unique<views::ImageView>();
    setImageWithURL(
        view.get(), url("/1"), {}, LoadOption::RefreshCached, {},
        [&](Image, ViewCompletion::Error, Source) { setImageWithURL(view.get(), url("/2")); });
    awaitIdle();
    EXPECT_EQ(view->picture().size().width(), 2);

    setImageWithURL(view.get(), url("/1"), {}, {}, {},
                    [&](Image, ViewCompletion::Error, Source) { view.reset(); });
    EXPECT_FALSE(view);
}

TEST_F(Views, AGifPlaysUntilSomethingElseIsShown) {
    service.answer("/moving", {.body = gif({100, 100})});
    views::ImageView view;
    view.show();
    const auto isOpaqueAfter = [&](double seconds) {
        advance(seconds);
        return view.picture().toImage().pixelColor(0, 0).alpha() == 255;
    };
    setImageWithURL(&view, url("/moving"));
    awaitIdle();
    EXPECT_TRUE(isOpaqueAfter(0.5));
    EXPECT_FALSE(isOpaqueAfter(1));
    EXPECT_TRUE(isOpaqueAfter(1));
    view.setPicture(bitmap(1));
    EXPECT_TRUE(isOpaqueAfter(1));
}

using Prefetcher = ImageWorld;

TEST_F(Prefetcher, SlidesAWindowAndLetsItsCompletionStartTheNextBatch) {
    WebImagePrefetcher prefetcher;
    QStringList events;
    const auto delegate = std::make_shared<WebImagePrefetcherDelegate>();
    delegate->didFinishWithTotalCount = [&](qsizetype total, qsizetype skipped) {
        events.append(QString("told %1 %2").arg(total).arg(skipped));
    };
    prefetcher.delegate = delegate;
    const auto progress = [&](qsizetype finished, qsizetype) {
        EXPECT_LE(prefetcher.status().requestedCount, finished + 2);
    };

    prefetcher.prefetchURLs({url("/9")}, {}, [](qsizetype, qsizetype) { ADD_FAILURE(); });
    prefetcher.prefetchURLs({url("/1"), url("/a"), url("/2"), url("/b"), url("/3")}, progress,
                            [&](qsizetype finished, qsizetype skipped) {
                                events.append(QString("first %1 %2").arg(finished).arg(skipped));
                                prefetcher.prefetchURLs({url("/4")}, {}, [&](qsizetype, qsizetype) {
                                    events.append("second");
                                });
                            });
    EXPECT_EQ(prefetcher.status().requestedCount, 3);
    ASSERT_TRUE(waitUntil([&] { return events.contains("second"); }));
    EXPECT_THAT(events, ElementsAre("told 3 2", "first 5 2", "told 1 0", "second"));
    EXPECT_TRUE(manager.cachedImageExistsForURL(url("/3")));
}

TEST_F(Prefetcher, LoadsOneIndexOfTheBatchAndReportsWhenAskedWithoutEndingIt) {
    WebImagePrefetcher prefetcher;
    prefetcher.setMaxConcurrentDownloads(1);
    QStringList events;
    const auto delegate = std::make_shared<WebImagePrefetcherDelegate>();
    delegate->didFinishWithTotalCount = [&](qsizetype total, qsizetype skipped) {
        events.append(QString("told %1 %2").arg(total).arg(skipped));
    };
    prefetcher.delegate = delegate;
    prefetcher.reportStatus();
    prefetcher.prefetchURLs({url("/1"), url("/2"), url("/3")}, {},
                            [&](qsizetype finished, qsizetype skipped) {
                                events.append(QString("%1 %2").arg(finished).arg(skipped));
                            });
    prefetcher.startPrefetchingAtIndex(2);
    prefetcher.startPrefetchingAtIndex(3);
    EXPECT_EQ(prefetcher.status().requestedCount, 2);
    prefetcher.reportStatus();
    EXPECT_THAT(events, ElementsAre("told 0 0", "told 3 0"));
    ASSERT_TRUE(waitUntil([&] { return events.size() == 4; }));
    EXPECT_TRUE(manager.cachedImageExistsForURL(url("/3")));
    EXPECT_THAT(events, ElementsAre("told 0 0", "told 3 0", "told 3 0", "3 0"));
}

TEST_F(Prefetcher, CountsARefreshOnceAndMayBeDestroyedByACallback) {
    manager.saveImageToCache(Image(bitmap(9)), url("/1"));
    auto prefetcher = std::make_unique<WebImagePrefetcher>();
    prefetcher->options = LoadOption::RefreshCached;
    prefetcher->prefetchURLs({url("/1"), url("/2")});
    ASSERT_TRUE(waitUntil([&] { return !prefetcher->manager().isRunning(); }));
    EXPECT_EQ(prefetcher->status().finishedCount, 2);

    prefetcher->prefetchURLs(
        {url("/1")}, [&](qsizetype, qsizetype) { prefetcher.reset(); },
        [](qsizetype, qsizetype) { ADD_FAILURE(); });
    awaitIdle();
    EXPECT_FALSE(prefetcher);
}

} // namespace
} // namespace webimage
