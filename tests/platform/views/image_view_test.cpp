#include "platform/clock.h"
#include "platform/views/image_view.h"
#include "support/environment.h"
#include "support/screen.h"

#include <gtest/gtest.h>

namespace views {
namespace {

using platform::Picture;

/// A frame of a drag: the view a point further on, painted whole.
QImage dragOn(ImageView *view) {
    view->move(view->pos() + QPoint(1, 0));
    return view->grab().toImage();
}

/// The largest difference of a channel between two pictures of the same size.
int mostDifferent(const QImage &one, const QImage &other) {
    EXPECT_EQ(one.size(), other.size());
    int most = 0;
    for (int y = 0; y < std::min(one.height(), other.height()); ++y) {
        for (int x = 0; x < std::min(one.width(), other.width()); ++x) {
            const QRgb a = one.pixel(x, y);
            const QRgb b = other.pixel(x, y);
            most = std::max({most, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                             std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
        }
    }
    return most;
}

TEST(ImageViewDrawnAfresh, KeepsWhatItShowsOnlyWhileItIsDragged) {
    platform::freezeClock();
    View *screen = support::showRoot()->view();
    const Picture first = Picture::named("background2");
    const Picture second = Picture::named("background3");
    ASSERT_FALSE(first.isNull() || second.isNull());
    // The larger has the pixels of a large screen at twice the density, more than the pixmap
    // cache takes.
    for (const QSize size : {QSize(320, 568), QSize(1536, 2048)}) {
        SCOPED_TRACE(size.width());
        const QPointer view =
            add<ImageView>(screen, QRectF({0, 0}, size), first, ContentMode::AspectFill);
        view->setKeepsRendering(false);
        const QImage still = view->grab().toImage();
        EXPECT_FALSE(view->hasRendering());
        dragOn(view);
        EXPECT_LE(mostDifferent(dragOn(view), still), 1);
        EXPECT_TRUE(view->hasRendering());

        // Another picture in the middle of the drag shows at once.
        view->setPicture(second);
        const QImage switched = dragOn(view);
        support::advance(1);
        EXPECT_FALSE(view->hasRendering());
        EXPECT_LE(mostDifferent(switched, view->grab().toImage()), 1);
        EXPECT_GT(mostDifferent(switched, still), 16);
        EXPECT_FALSE(first.hasRenderings() || second.hasRenderings())
            << "the pixmap cache is for the small pictures of other views";

        // Gone in the middle of a drag, its timer calls nobody.
        dragOn(view);
        dragOn(view);
        delete view.data();
        support::advance(1);
    }
}

} // namespace
} // namespace views
