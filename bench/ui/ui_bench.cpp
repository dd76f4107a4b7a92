#include "bench/ratio.h"

#include "platform/views/image_view.h"
#include "platform/views/label.h"
#include "support/screen.h"
#include "ui/drawer/drawer_controller.h"
#include "ui/hud/image_effects.h"

#include <QApplication>

namespace {

/// A full-screen picture under a column of texts, like the application's screens.
std::unique_ptr<views::ViewController> makeScreen() {
    auto screen = std::make_unique<views::ViewController>();
    views::View *view = screen->view();
    views::fillParent(views::add<views::ImageView>(view, view->rect(),
                                                   platform::Picture::named("ui/alert_backdrop")));
    for (int row = 0; row < 8; ++row)
        views::add<views::Label>(view, {40, 80.0 + 60 * row, 200, 30}, "已为您拦截广告 0137");
    return screen;
}

void measureDrag() {
    auto *drawer = support::showRoot<ui::DrawerController>(makeScreen(), makeScreen());
    drawer->openDrawerGestureModeMask = ui::OpenGestureMode::All;
    QApplication::processEvents();
    int x = 30;
    support::press({x, 300});
    const double frame = bench::seconds(
        [&] {
            support::moveTo({x += 2, 300});
            QApplication::processEvents();
        },
        121);
    if (drawer->visibleDrawerWidth(ui::DrawerSide::Left) != x - 30)
        qFatal("The drawer did not follow the drag");
    support::release({x, 300});
    bench::reportAtMost("a frame of a drawer drag, with the shadow", frame * 1000, 2, "ms");
}

void measureBlur() {
    const QImage screen = support::screenshot();
    const auto blur = [&](double radius) { return [&, radius] { ui::applyBlur(screen, radius); }; };
    for (const int radius : {10, 30, 100}) {
        // In turns, so that a slow spell of a busy machine falls on both.
        const auto [time, baseline] = bench::bestTakingTurns(blur(radius), blur(2), 15);
        bench::reportAtMost(QString("blur of the screen at radius %1, to radius 2 (%2 ms)")
                                .arg(radius)
                                .arg(baseline * 1000, 0, 'f', 1),
                            time / baseline, 1.2);
    }
}

} // namespace

void bench::run(const QStringList &) {
    measureDrag();
    measureBlur();
}
