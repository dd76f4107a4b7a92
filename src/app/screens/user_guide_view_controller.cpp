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

// How far into its present repeat a motion of that length is; 1 once all repeats are over.
double progressAt(double seconds, double time, double repeat) {
    if (time <= 0 || seconds >= time * repeat)
        return 1;
    return std::fmod(seconds / time, 1);
}

} // namespace

UserGuideViewController::Motion UserGuideViewController::opacityForever_Animation(QWidget *view,
                                                                                  double time) {
    return [view, time, easing = QEasingCurve(QEasingCurve::InSine)](double seconds) {
        setAlpha(view, 1 - easing.valueForProgress(progressAt(seconds, time, kForever)));
    };
}

UserGuideViewController::Motion UserGuideViewController::moveY(QWidget *view, double time,
                                                               double y) {
    return [view, time, y, applied = 0](double seconds) mutable {
        const int offset = qRound(y * progressAt(seconds, time, kForever));
        view->move(view->pos() + QPoint(0, offset - std::exchange(applied, offset)));
    };
}

UserGuideViewController::Motion UserGuideViewController::moveZ(QWidget *view, double time,
                                                               double z) {
    return [view, time, z](double seconds) {
        setTransform(view, QTransform().rotateRadians(z * progressAt(seconds, time, kForever)));
    };
}

UserGuideViewController::Motion
UserGuideViewController::scale(QWidget *view, double from, double to, double time, double repeat) {
    return [view, from, to, time, repeat](double seconds) {
        const double factor = interpolate(from, to, progressAt(seconds, time, repeat));
        setTransform(view, QTransform::fromScale(factor, factor));
    };
}

UserGuideViewController::Motion
UserGuideViewController::groupAnimation(QList<Motion> motions, double time, double repeat) {
    return [motions = std::move(motions), time, repeat](double seconds) {
        const double local = progressAt(seconds, time, repeat) * time;
        for (const Motion &motion : motions)
            motion(local);
    };
}

Animation UserGuideViewController::run(QWidget *view, Motion motion) {
    return animateForever(view, std::move(motion));
}

Animation UserGuideViewController::move() {
    if (!m_downArrow)
        return {};
    QWidget *arrow = m_downArrow;
    // A new motion of the arrow's place replaces the one before it, which gives back its way.
    if (m_positionMotion.isRunning()) {
        m_positionMotion.stop();
        arrow->move(arrow->pos() - std::exchange(*m_positionApplied, {}));
    }
    constexpr double kSeconds = 2;
    const QPointF travel =
        QPointF(arrow->x() + 20, arrow->y() - 10) - QRectF(arrow->geometry()).center();
    auto applied = std::make_shared<QPoint>();
    m_positionApplied = applied;
    m_positionMotion = run(arrow, [arrow, travel, applied](double seconds) {
        const QPoint offset = (travel * progressAt(seconds, kSeconds, kForever)).toPoint();
        arrow->move(arrow->pos() + offset - std::exchange(*applied, offset));
    });
    return m_positionMotion;
}

void UserGuideViewController::viewDidLoad() {
    initGuideForIPhone();
}

void UserGuideViewController::initGuideForIPhone() {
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
    run(arrow,
        groupAnimation({moveY(arrow, 2, -50), opacityForever_Animation(arrow, 2)}, 4, kForever));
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
