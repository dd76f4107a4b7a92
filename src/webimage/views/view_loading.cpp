#include "webimage/views/view_loading.h"

#include "webimage/views/view_loads.h"

#include <cmath>

namespace webimage {
namespace {

using platform::Picture;
using platform::RawUrl;
using views::Button;
using views::ControlState;
using views::ImageView;

const QString kImageKey = QStringLiteral("UIImageViewImageLoad");
const QString kFramesKey = QStringLiteral("UIImageViewAnimationImages");
const QString kHighlightedKey = QStringLiteral("highlightedImage");
const QString kAnnotationKey = QStringLiteral("MKAnnotationViewImage");

/// The place in a view that one kind of load fills.
struct Target {
    QWidget *view;
    QString key;
    std::function<Picture()> shown;
    std::function<void(const Picture &)> setShown;

    ViewLoads::Slot &slot() const { return ViewLoads::of(view).slot(key); }

    void show(const Picture &picture) const {
        slot().playback.stop();
        setShown(picture);
    }

    void show(const Image &image) const {
        show(image.picture());
        if (image.frames().size() > 1 && image.duration() > 0)
            play(image);
    }

    void play(const Image &image) const {
        auto step = [target = *this, image, index = qsizetype(0),
                     picture = shown()](double seconds) mutable {
            // The view's owner has put something else there.
            if (target.shown() != picture)
                return target.slot().playback.stop();
            const auto count = double(image.frames().size());
            const auto due = qsizetype(std::fmod(seconds / image.duration() * count, count));
            if (std::exchange(index, due) != due)
                target.setShown(picture = image.frames()[due].picture());
        };
        slot().playback = views::animateForever(view, std::move(step));
    }
};

/// Cancels the view's loads under `key` and starts others. An answer from memory comes at once, and
/// its callback may destroy the view or start the next load before this one has been noted.
void replaceLoads(QWidget *view, const QString &key, const QList<RawUrl> &urls,
                  WebImageLoadOptions options, const ProgressCallback &progress,
                  const LoadCompletion &apply) {
    const QPointer<ViewLoads> loads = &ViewLoads::of(view);
    loads->cancelImageLoadOperationWithKey(key);
    const auto isCurrent = [loads, key, generation = loads->slot(key).generation] {
        return loads && loads->slot(key).generation == generation;
    };
    for (const RawUrl &url : urls) {
        const auto operation = WebImageManager::sharedManager().downloadImageWithURL(
            url, options, progress, [isCurrent, apply](const LoadResult &result) {
                if (isCurrent())
                    apply(result);
            });
        if (!isCurrent())
            return operation->cancel();
        loads->slot(key).operations.append(operation);
    }
}

/// `fallback` is shown if no image comes.
void load(const Target &target, const RawUrl &url, WebImageLoadOptions options,
          const ProgressCallback &progress, const ViewCompletion &completed,
          const std::optional<Picture> &fallback = std::nullopt) {
    target.slot().url = url;
    if (url.isEmpty()) {
        ViewLoads::of(target.view).cancelImageLoadOperationWithKey(target.key);
        return completed(
            {.error = platform::makeError(kWebImageErrorDomain, -1, "Trying to load a nil url")});
    }
    replaceLoads(target.view, target.key, {url}, options, progress, [=](const LoadResult &result) {
        if (result.image)
            target.show(result.image);
        else if (fallback)
            target.show(*fallback);
        if (result.finished)
            completed(result);
    });
}

template <typename View>
Target pictureOf(View *view, const QString &key) {
    return {view, key, std::bind_front(&View::picture, view),
            std::bind_front(&View::setPicture, view)};
}

} // namespace

void setImageWithURL(ImageView *view, const RawUrl &url, const Picture &placeholder,
                     WebImageLoadOptions options, ProgressCallback progress,
                     ViewCompletion completed) {
    const Target target = pictureOf(view, kImageKey);
    if (options.testFlag(LoadOption::DelayPlaceholder))
        return load(target, url, options, progress, completed, placeholder);
    target.show(placeholder);
    load(target, url, options, progress, completed);
}

void setImageWithPreviousCachedImageWithURL(ImageView *view, const RawUrl &url,
                                            const Picture &placeholder, WebImageLoadOptions options,
                                            ProgressCallback progress, ViewCompletion completed) {
    const Image previous = ImageCache::sharedImageCache().imageFromDiskCacheForKey(
        WebImageManager::sharedManager().cacheKeyForURL(url));
    setImageWithURL(view, url, previous ? previous.picture() : placeholder, options,
                    std::move(progress), std::move(completed));
}

RawUrl imageURL(ImageView *view) {
    return ViewLoads::of(view).slot(kImageKey).url;
}

void cancelCurrentImageLoad(ImageView *view) {
    ViewLoads::of(view).cancelImageLoadOperationWithKey(kImageKey);
}

void setHighlightedImageWithURL(ImageView *view, const RawUrl &url, WebImageLoadOptions options,
                                ProgressCallback progress, ViewCompletion completed) {
    load({view, kHighlightedKey, std::bind_front(&ImageView::highlightedPicture, view),
          std::bind_front(&ImageView::setHighlightedPicture, view)},
         url, options, progress, completed);
}

void cancelCurrentHighlightedImageLoad(ImageView *view) {
    ViewLoads::of(view).cancelImageLoadOperationWithKey(kHighlightedKey);
}

void setAnimationImagesWithURLs(ImageView *view, const QList<RawUrl> &urls) {
    replaceLoads(view, kFramesKey, urls, {}, {}, [view](const LoadResult &result) {
        QList<Picture> frames = view->frames();
        // The download may be shared with a progressive load.
        if (result.image && result.finished)
            frames.append(result.image.picture());
        view->startAnimating(frames, 0);
    });
}

void cancelCurrentAnimationImagesLoad(ImageView *view) {
    ViewLoads::of(view).cancelImageLoadOperationWithKey(kFramesKey);
}

void setImageWithURL(AnnotationView *view, const RawUrl &url, const Picture &placeholder,
                     WebImageLoadOptions options, ViewCompletion completed) {
    const Target target = pictureOf(view, kAnnotationKey);
    target.show(placeholder);
    load(target, url, options, {}, completed);
}

RawUrl imageURL(AnnotationView *view) {
    return ViewLoads::of(view).slot(kAnnotationKey).url;
}

void cancelCurrentImageLoad(AnnotationView *view) {
    ViewLoads::of(view).cancelImageLoadOperationWithKey(kAnnotationKey);
}

void setImageWithURL(Button *button, const RawUrl &url, ControlState state,
                     const Picture &placeholder, WebImageLoadOptions options,
                     ViewCompletion completed) {
    const Target target = {button, buttonImageKey(state), [=] { return button->picture(state); },
                           [=](const Picture &picture) { button->setPicture(picture, state); }};
    target.show(placeholder);
    load(target, url, options, {}, completed);
}

RawUrl imageURLForState(Button *button, ControlState state) {
    return ViewLoads::of(button).slot(buttonImageKey(state)).url;
}

RawUrl currentImageURL(Button *button) {
    const RawUrl url = imageURLForState(button, button->state());
    return url.isEmpty() ? imageURLForState(button, ControlState::Normal) : url;
}

QMap<ControlState, RawUrl> imageURLStorage(Button *button) {
    QMap<ControlState, RawUrl> urls;
    // Every combination of the states' bits.
    for (int state = 0; state < 8; ++state) {
        const RawUrl url = imageURLForState(button, ControlState(state));
        if (!url.isEmpty())
            urls.insert(ControlState(state), url);
    }
    return urls;
}

void cancelImageLoadForState(Button *button, ControlState state) {
    ViewLoads::of(button).cancelImageLoadOperationWithKey(buttonImageKey(state));
}

void cancelCurrentImageLoad(Button *button) {
    cancelImageLoadForState(button, button->state());
}

void setBackgroundImageWithURL(Button *button, const RawUrl &url, ControlState state,
                               const Picture &placeholder, WebImageLoadOptions options,
                               ViewCompletion completed) {
    const Target target = {
        button, buttonBackgroundImageKey(state), [=] { return button->backgroundPicture(state); },
        [=](const Picture &picture) { button->setBackgroundPicture(picture, state); }};
    target.show(placeholder);
    load(target, url, options, {}, completed);
}

void cancelBackgroundImageLoadForState(Button *button, ControlState state) {
    ViewLoads::of(button).cancelImageLoadOperationWithKey(buttonBackgroundImageKey(state));
}

QString buttonImageKey(ControlState state) {
    return "UIButtonImageOperation" + QString::number(int(state));
}

QString buttonBackgroundImageKey(ControlState state) {
    return "UIButtonBackgroundImageOperation" + QString::number(int(state));
}

void setImageLoadOperation(views::Button *button, ViewLoads::Operations operations,
                           views::ControlState state) {
    ViewLoads::of(button).setImageLoadOperation(std::move(operations), buttonImageKey(state));
}

void setBackgroundImageLoadOperation(views::Button *button, ViewLoads::Operations operations,
                                     views::ControlState state) {
    ViewLoads::of(button).setImageLoadOperation(std::move(operations),
                                                buttonBackgroundImageKey(state));
}

} // namespace webimage
