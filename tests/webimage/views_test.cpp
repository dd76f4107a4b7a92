#include "platform/clock.h"
#include "samples.h"
#include "support/screen.h"
#include "webimage/views/view_loading.h"

namespace webimage {
namespace {

using views::ControlState;

class Views : public ImageService {
protected:
    ViewCompletion recorded() {
        return [this](Image image, ViewCompletion::Error error, ImageCacheSource source,
                      RawUrl address) {
            results.append({image, error, source, true, address});
        };
    }

    void finishLoads() {
        EXPECT_TRUE(waitUntil([] { return !WebImageManager::sharedManager().isRunning(); }));
    }

    const platform::Picture gray = plain(Qt::gray);
    QList<LoadResult> results;
    views::ImageView view;
};

TEST_F(Views, OnlyTheLastLoadOfALivingViewCounts) {
    auto gone = std::make_unique<views::ImageView>();
    setImageWithURL(gone.get(), url("/red"), {}, {}, {}, recorded());
    gone.reset();
    setImageWithURL(&view, url("/slow"), {}, {}, {}, recorded());
    ASSERT_TRUE(service.waitForRequests(1, "/slow"));
    setImageWithURL(&view, url("/blue"), gray, {}, {}, recorded());
    setHighlightedImageWithURL(&view, url("/red"));
    EXPECT_EQ(view.picture(), gray);
    service.release();
    finishLoads();

    EXPECT_EQ(colorOf(view.picture()), Qt::blue);
    EXPECT_EQ(colorOf(view.highlightedPicture()), Qt::red);
    EXPECT_EQ(imageURL(&view), url("/blue"));
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].url, url("/blue"));
}

TEST_F(Views, ACompletionFromMemoryMayLoadAgainOrDestroyTheView) {
    WebImageManager::sharedManager().saveImageToCache(Image(plain(Qt::red)), url("/red"));
    setImageWithURL(&view, url("/red"), {}, LoadOption::RefreshCached, {},
                    [&](Image, ViewCompletion::Error, ImageCacheSource source) {
                        EXPECT_EQ(source, ImageCacheSource::Memory);
                        setImageWithURL(&view, url("/blue"));
                    });
    finishLoads();
    EXPECT_EQ(colorOf(view.picture()), Qt::blue);

    auto doomed = std::make_unique<AnnotationView>();
    setImageWithURL(doomed.get(), url("/red"), {}, {},
                    [&](Image, ViewCompletion::Error, ImageCacheSource) {
                        EXPECT_EQ(doomed->size(), QSize(4, 2));
                        EXPECT_EQ(colorOf(doomed->grab().toImage()), Qt::red);
                        EXPECT_EQ(imageURL(doomed.get()), url("/red"));
                        doomed.reset();
                    });
    EXPECT_FALSE(doomed);
}

TEST_F(Views, ThePlaceholderMayWaitForAFailureOrYieldToTheCachedImage) {
    setImageWithURL(&view, {}, gray, LoadOption::DelayPlaceholder, {}, recorded());
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].error,
              platform::makeError("WebImageErrorDomain", -1, "Trying to load a nil url"));
    setImageWithURL(&view, url("/missing"), gray, LoadOption::DelayPlaceholder);
    EXPECT_TRUE(view.picture().isNull());
    finishLoads();
    EXPECT_EQ(view.picture(), gray);

    WebImageManager::sharedManager().saveImageToCache(Image(plain(Qt::red)), url("/missing"));
    setImageWithPreviousCachedImageWithURL(&view, url("/missing"), gray);
    EXPECT_EQ(colorOf(view.picture()), Qt::red);
}

TEST_F(Views, PartialImagesAreShownButNeitherReportedNorKept) {
    setImageWithURL(&view, url("/half"), {}, LoadOption::Progressive, {}, recorded());
    ASSERT_TRUE(waitUntil([this] { return !view.picture().isNull(); }));
    settle();
    EXPECT_FALSE(WebImageManager::sharedManager().cachedImageExistsForURL(url("/half")));
    service.release();
    finishLoads();
    EXPECT_EQ(results.size(), 1);
    EXPECT_EQ(view.picture().toImage().pixel(0, 127), noise().pixel(0, 127));
}

TEST_F(Views, AButtonLoadsForEachStateAndPlaceApart) {
    views::Button button;
    setImageWithURL(&button, url("/red"), ControlState::Normal);
    setBackgroundImageWithURL(&button, url("/blue"), ControlState::Normal);
    button.setSelected(true);
    EXPECT_EQ(currentImageURL(&button), url("/red"));
    setImageWithURL(&button, url("/blue?2"), ControlState::Selected, gray);
    EXPECT_EQ(currentImageURL(&button), url("/blue?2"));
    cancelCurrentImageLoad(&button);
    finishLoads();
    EXPECT_EQ(colorOf(button.picture()), Qt::red);
    EXPECT_EQ(colorOf(button.backgroundPicture()), Qt::blue);
    EXPECT_EQ(button.picture(ControlState::Selected), gray);
}

TEST_F(Views, FramesAreAppendedAsTheyArrive) {
    setAnimationImagesWithURLs(&view, {url("/slow"), url("/missing"), url("/red")});
    ASSERT_TRUE(waitUntil([this] { return view.isAnimating(); }));
    service.release();
    finishLoads();
    setAnimationImagesWithURLs(&view, {url("/blue?cancelled")});
    setAnimationImagesWithURLs(&view, {url("/blue")});
    finishLoads();
    QList<QColor> colors;
    for (const platform::Picture &frame : view.frames())
        colors.append(colorOf(frame));
    EXPECT_EQ(colors, (QList<QColor>{Qt::red, Qt::green, Qt::blue}));
}

TEST_F(Views, AGifPlaysOnTheScreenUntilSomethingElseIsShown) {
    platform::freezeClock();
    service.answer("/gif", {.body = gif({100, 100})});
    auto *shown = views::add<views::ImageView>(support::showRoot()->view(), {0, 100, 50, 50});
    const auto colorAfter = [](double seconds) {
        support::advance(seconds);
        const QImage screen = support::screenshot();
        return screen.pixelColor(QPoint(25, 125) * screen.devicePixelRatio());
    };
    setImageWithURL(shown, url("/gif"));
    finishLoads();
    EXPECT_EQ(colorAfter(0.5), Qt::red);
    EXPECT_EQ(colorAfter(1), Qt::blue);
    EXPECT_EQ(colorAfter(1), Qt::red);
    shown->setPicture(gray);
    EXPECT_EQ(colorAfter(1), Qt::gray);
}

} // namespace
} // namespace webimage
