#pragma once

#include <QEasingCurve>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace views {

struct Timing {
    double duration = 0;
    double delay = 0;
    QEasingCurve curve = QEasingCurve::InOutSine;
};

/// Names a running animation. Dropping it does not end the animation.
class Animation {
public:
    class Runner;

    Animation() = default;
    explicit Animation(Runner *runner);

    bool isRunning() const;
    /// Leaves things where they are; the completion gets false at once.
    void stop();
    /// Jumps to the end; the completion gets true at once.
    void finish();

private:
    QPointer<QObject> m_runner;
};

/// Calls `step` with the eased progress for each frame: with 0 before it returns and with exactly 1
/// at the end (only with 1, before it returns, for a timing of no length). Then it calls `done`
/// once, never before it has returned. Nothing is called once `owner` is gone. The frames between
/// wait while the delay runs and while the window of an `owner` that is a view is hidden; the end
/// comes on time all the same.
Animation animate(QObject *owner, const Timing &timing, std::function<void(double)> step,
                  std::function<void(bool finished)> done = {});

/// Calls `step` with the seconds since the start for each frame, until it is stopped. It rests
/// while `view` is hidden or its window minimised.
Animation animateForever(QWidget *view, std::function<void(double)> step);

/// Fades `widget` from its present alpha.
Animation fade(QWidget *widget, double alpha, const Timing &timing,
               std::function<void(bool finished)> done = {});

/// For tests: steps every animation to the clock's present time.
void renderAnimationFrame();
/// For tests: whether frames are being drawn, which they are only while something moves on screen.
bool framesAreRunning();

template <typename T>
T interpolate(const T &from, const T &to, double progress) {
    return from + (to - from) * progress;
}

QRectF interpolate(const QRectF &from, const QRectF &to, double progress);

} // namespace views
