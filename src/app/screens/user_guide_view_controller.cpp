#include "app/screens/user_guide_view_controller.h"

#include "app/home/home_drawer.h"
#include "platform/main_thread.h"
#include "platform/views/button.h"
#include "platform/views/image_view.h"
#include "platform/views/scroll_view.h"
#include "platform/views/window.h"

#include <cmath>

namespace app {
namespace {

using namespace views;
using platform::Picture;

constexpr int kPages = 4;

} // namespace

void UserGuideViewController::viewDidLoad() {
    const double w = screenBounds().width();
    const double h = screenBounds().height();
    auto *scrollView = add<ScrollView>(view(), screenBounds());
    scrollView->setBackgroundColor(Qt::white);
    scrollView->setContentSize({w, kPages * h});
    scrollView->pagingEnabled = true;
    scrollView->bounces = false;
    scrollView->showsScrollIndicator = false;

    for (int index = 0; index < kPages; ++index) {
        auto *page =
            add<ImageView>(scrollView->content(), {0, index * h, w, h},
                           Picture::named(QString("%1.jpg").arg(index)), ContentMode::AspectFill);
        setInteractive(page, true);
        if (index + 1 < kPages) {
            addSkipButtonAndArrow(page);
        } else {
            add<Button>(page, {(w - 150) / 2, h - 100, 150, 33}, Picture::named("立即体验.png"),
                        QString("立即体验"))
                ->onTap(this, [this] { startToUse(); });
        }
    }
}

void UserGuideViewController::addSkipButtonAndArrow(QWidget *page) {
    auto *skip = add<Button>(page, {page->width() - 60.0, 40, 40, 25}, QString("跳过"));
    skip->setFont(font(14));
    skip->setBackdrop({Qt::transparent, 5, Qt::white, 1});
    skip->onTap(this, [this] { startToUse(); });

    auto *arrow = add<ImageView>(page, {(page->width() - 40) / 2.0, page->height() - 90.0, 40, 40},
                                 Picture::named("next.png"));
    animateForever(arrow, [arrow, start = arrow->pos()](double seconds) {
        constexpr double kRiseSeconds = 2;
        const double rise = std::fmod(seconds / kRiseSeconds, 1);
        arrow->move(start - QPoint(0, qRound(50 * rise)));
        setAlpha(arrow, 1 - QEasingCurve(QEasingCurve::InSine).valueForProgress(rise));
    });
    m_downArrow = arrow;
}

void UserGuideViewController::viewWillAppear(bool) {
    if (m_downArrow)
        m_downArrow->show();
}

void UserGuideViewController::viewWillDisappear(bool) {
    if (m_downArrow)
        m_downArrow->hide();
}

void UserGuideViewController::startToUse() {
    // Nothing leads back from the new screens, so they replace all others instead of covering them.
    // Later, because that destroys the button that is being tapped.
    platform::callLater(this, [] { Window::shared().setRootViewController(makeHomeDrawer(0.7)); });
}

} // namespace app
