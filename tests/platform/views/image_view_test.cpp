#include "platform/clock.h"
#include "platform/views/image_view.h"
#include "support/environment.h"
#include "support/screen.h"

#include <gtest/gtest.h>

namespace views {
namespace {

using platform::Picture;

/// A frame of a drag: the view a point further on, painted whole.
void dragOn(ImageView *view) {
    view->move(view->pos() + QPoint(1, 0));
    std::ignore = view->grab();
}

TEST(ImageViewDrawnAfresh, KeepsARenderingOnlyOfWhatItShowsWhileItIsDragged) {
    platform::freezeClock();
    View *screen = support::showRoot()->view();
    const Picture first = Picture::named("background2");
    const Picture second = Picture::named("background3");
    ASSERT_FALSE(first.isNull() || second.isNull());
    const QPointer view = add<ImageView>(screen, QRectF(0, 0, 200, 300), first);
    view->setKeepsRendering(false);
    std::ignore = view->grab();
    EXPECT_FALSE(first.hasRenderings());

    dragOn(view);
    dragOn(view);
    EXPECT_TRUE(first.hasRenderings());
    view->setPicture(second);
    dragOn(view);
    dragOn(view);
    EXPECT_TRUE(second.hasRenderings());
    EXPECT_FALSE(first.hasRenderings());
    support::advance(1);
    EXPECT_FALSE(second.hasRenderings());

    // Gone in the middle of a drag, it keeps nothing and its timer calls nobody.
    dragOn(view);
    dragOn(view);
    ASSERT_TRUE(second.hasRenderings());
    delete view.data();
    EXPECT_FALSE(second.hasRenderings());
    support::advance(1);
}

} // namespace
} // namespace views
