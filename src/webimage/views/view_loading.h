#pragma once

#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "webimage/manager.h"
#include "webimage/views/annotation_view.h"
#include "webimage/views/view_loads.h"

/// Loading images into views through the shared manager. Main thread.
///
/// A load cancels the view's earlier one of the same kind, which then shows and reports nothing;
/// nor does a load whose view is gone. Partial images are shown but not reported, and an animated
/// image plays. An empty URL is answered at once with the code -1 of `kWebImageErrorDomain`.
namespace webimage {

/// A function of (image, error, source, URL), or in the older form of the first three. May be
/// empty.
class ViewCompletion {
public:
    using Error = std::optional<platform::Error>;

    ViewCompletion() = default;
    template <std::invocable<Image, Error, ImageCacheSource, platform::RawUrl> Function>
    ViewCompletion(Function function) : m_function(std::move(function)) {}
    template <std::invocable<Image, Error, ImageCacheSource> Function>
    ViewCompletion(Function function) {
        if (const std::function<void(Image, Error, ImageCacheSource)> older = std::move(function))
            m_function = [older](const Image &image, const Error &error, ImageCacheSource source,
                                 const platform::RawUrl &) { older(image, error, source); };
    }

    void operator()(const LoadResult &result) const {
        if (m_function)
            m_function(result.image, result.error, result.source, result.url);
    }

private:
    std::function<void(const Image &, const Error &, ImageCacheSource, const platform::RawUrl &)>
        m_function;
};

void setImageWithURL(views::ImageView *view, const platform::RawUrl &url,
                     const platform::Picture &placeholder = {}, WebImageLoadOptions options = {},
                     ProgressCallback progress = {}, ViewCompletion completed = {});
/// As above, but what the cache holds for the URL, read on this thread, is the better placeholder.
void setImageWithPreviousCachedImageWithURL(views::ImageView *view, const platform::RawUrl &url,
                                            const platform::Picture &placeholder = {},
                                            WebImageLoadOptions options = {},
                                            ProgressCallback progress = {},
                                            ViewCompletion completed = {});
platform::RawUrl imageURL(views::ImageView *view);
void cancelCurrentImageLoad(views::ImageView *view);

void setHighlightedImageWithURL(views::ImageView *view, const platform::RawUrl &url,
                                WebImageLoadOptions options = {}, ProgressCallback progress = {},
                                ViewCompletion completed = {});
void cancelCurrentHighlightedImageLoad(views::ImageView *view);

/// Appends the images to the view's frames in the order in which they arrive, and animates them.
void setAnimationImagesWithURLs(views::ImageView *view, const QList<platform::RawUrl> &urls);
void cancelCurrentAnimationImagesLoad(views::ImageView *view);
/// The older name.
inline void cancelCurrentArrayLoad(views::ImageView *view) {
    cancelCurrentAnimationImagesLoad(view);
}

void setImageWithURL(AnnotationView *view, const platform::RawUrl &url,
                     const platform::Picture &placeholder = {}, WebImageLoadOptions options = {},
                     ViewCompletion completed = {});
platform::RawUrl imageURL(AnnotationView *view);
void cancelCurrentImageLoad(AnnotationView *view);

void setImageWithURL(views::Button *button, const platform::RawUrl &url, views::ControlState state,
                     const platform::Picture &placeholder = {}, WebImageLoadOptions options = {},
                     ViewCompletion completed = {});
platform::RawUrl imageURLForState(views::Button *button, views::ControlState state);
/// That of the button's present state, or else of the normal one.
platform::RawUrl currentImageURL(views::Button *button);
/// The URLs of the button's image loads, by state. Loads of its background are not among them,
/// and a load without a URL leaves none.
QMap<views::ControlState, platform::RawUrl> imageURLStorage(views::Button *button);
void cancelImageLoadForState(views::Button *button, views::ControlState state);
/// For the button's present state.
void cancelCurrentImageLoad(views::Button *button);

void setBackgroundImageWithURL(views::Button *button, const platform::RawUrl &url,
                               views::ControlState state, const platform::Picture &placeholder = {},
                               WebImageLoadOptions options = {}, ViewCompletion completed = {});
void cancelBackgroundImageLoadForState(views::Button *button, views::ControlState state);

/// The loads of a view, by kind.
inline ViewLoads &operationDictionary(QWidget *view) {
    return ViewLoads::of(view);
}
/// Keeps a button's load for that state, cancelling the one before.
void setImageLoadOperation(views::Button *button, ViewLoads::Operations operations,
                           views::ControlState state);
void setBackgroundImageLoadOperation(views::Button *button, ViewLoads::Operations operations,
                                     views::ControlState state);

/// The keys of a button's loads in its `ViewLoads`.
QString buttonImageKey(views::ControlState state);
QString buttonBackgroundImageKey(views::ControlState state);

} // namespace webimage
