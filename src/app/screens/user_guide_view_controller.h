#pragma once

#include "platform/views/animation.h"
#include "platform/views/view_controller.h"

#include <limits>
#include <memory>

namespace app {

/// The four-page tour of the first launch and of the menu. It ends on a new main screen.
class UserGuideViewController : public views::ViewController {
public:
    /// The arrow of the last page that has one: only it is shown and hidden with the guide.
    QWidget *downArrow() const { return m_downArrow; }

    /// Builds the pages.
    void initGuideForIPhone();
    /// Ends the guide on a new main screen.
    void startToUse();

    /// What a view shows so many seconds after its motion began. Past its last repeat a motion
    /// stays at its end. Motions that move a view add up: each moves it by its own change.
    using Motion = std::function<void(double seconds)>;
    static constexpr double kForever = std::numeric_limits<double>::infinity();

    /// Fades from opaque to clear, easing in, over `time`, again and again.
    static Motion opacityForever_Animation(QWidget *view, double time);
    /// Moves down by `y` from where the view stands, over `time`, again and again.
    static Motion moveY(QWidget *view, double time, double y);
    /// Turns by `z` radians about the view's centre, over `time`, again and again.
    static Motion moveZ(QWidget *view, double time, double z);
    /// Scales about the view's centre from `from` to `to`, over `time`, `repeat` times.
    static Motion scale(QWidget *view, double from, double to, double time, double repeat);
    /// Runs `motions` together, as one that lasts `time`, `repeat` times; each sees the group's
    /// time.
    static Motion groupAnimation(QList<Motion> motions, double time, double repeat);
    /// Starts `motion` on `view`, for as long as the view lives or until it is stopped.
    static views::Animation run(QWidget *view, Motion motion);

    /// Carries the arrow's centre to 20 points right of its frame's left edge and 10 above its top,
    /// over 2 s, again and again. It replaces the arrow's last such motion.
    views::Animation move();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void addSkipButtonAndArrow(QWidget *page);

    QWidget *m_downArrow = nullptr;
    views::Animation m_positionMotion;
    /// How far the running motion has carried the arrow.
    std::shared_ptr<QPoint> m_positionApplied;
};

} // namespace app
