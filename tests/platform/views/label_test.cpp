#include "platform/views/label.h"
#include "support/screen.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace views {
namespace {

using support::showRoot;

/// Whether `label` draws anything inside `area`, in its own coordinates.
bool drawsInside(Label *label, const QRect &area) {
    const QImage image = label->grab().toImage();
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (image.pixel(x, y) != image.pixel(0, 0))
                return true;
        }
    }
    return false;
}

TEST(LabelKeepClear, NoLineRunsIntoTheAreaAndOnlyTheLinesThatWouldAreShortened) {
    const QString text = QString("好").repeated(80);
    struct Case {
        TextStyle style;
        QRect area;
    };
    // Across the second line of each: centred and unlimited, centred and cut to two lines, from
    // the top, and set to the right and cut to two lines.
    const Case cases[] = {
        {{.font = font(16), .lines = 0}, {200, 60, 100, 10}},
        {{.font = font(16), .lines = 2}, {200, 85, 100, 10}},
        {{.font = font(16), .alignment = Qt::AlignTop, .lines = 0}, {200, 25, 100, 10}},
        {{.font = font(16), .alignment = Qt::AlignRight, .lines = 2}, {200, 85, 100, 10}},
    };
    View *screen = showRoot()->view();
    for (const Case &c : cases) {
        SCOPED_TRACE(&c - cases);
        auto *kept = add<Label>(screen, QRectF(0, 0, 300, 160), text);
        kept->setTextStyle(c.style);
        auto *plain = add<Label>(screen, QRectF(0, 0, 300, 160), text);
        plain->setTextStyle(c.style);
        ASSERT_TRUE(drawsInside(plain, c.area));

        kept->setKeepClear(c.area);
        EXPECT_FALSE(drawsInside(kept, c.area));
        // An area that no line reaches changes nothing.
        kept->setKeepClear({200, 159, 100, 1});
        EXPECT_EQ(kept->grab().toImage(), plain->grab().toImage());
        delete kept;
        delete plain;
    }
}

TEST(LabelRepaint, AChangeAfterAPaintShowsAsOnALabelMadeWithIt) {
    struct Change {
        const char *what;
        std::function<void(Label *)> make;
    };
    const QString text = QString("拦截次数 12 ").repeated(6);
    const Change changes[] = {
        {"text", [](Label *label) { label->setText("广告过滤开启成功"); }},
        {"size", [](Label *label) { label->resize(120, 90); }},
        {"style", [](Label *label) { label->setTextStyle({.font = boldFont(20), .lines = 0}); }},
        {"colour", [](Label *label) { label->setTextColor(Qt::red); }},
        {"spans",
         [](Label *label) {
             QTextCharFormat red;
             red.setForeground(Qt::red);
             label->setSpans({{2, 3, red}});
         }},
        {"area kept clear",
         [](Label *label) {
             label->setKeepClear({150, 40, 100, 10});
         }},
        // Last, as it holds for every label after it.
        {"direction of the application",
         [](Label *) { QGuiApplication::setLayoutDirection(Qt::RightToLeft); }},
    };
    View *screen = showRoot()->view();
    for (const Change &change : changes) {
        SCOPED_TRACE(change.what);
        const TextStyle style{.font = font(16), .lines = 0};
        auto *changed = add<Label>(screen, QRectF(0, 0, 250, 120), text, style);
        const QImage before = changed->grab().toImage();
        change.make(changed);
        auto *fresh = add<Label>(screen, QRectF(0, 0, 250, 120), text, style);
        change.make(fresh);
        const QImage shown = fresh->grab().toImage();
        // Otherwise the change would prove nothing.
        ASSERT_NE(shown, before);
        EXPECT_EQ(changed->grab().toImage(), shown);
        delete changed;
        delete fresh;
    }
}

} // namespace
} // namespace views
