#include "platform/views/animation.h"

#include "platform/clock.h"
#include "platform/views/view.h"

#include <QApplication>
#include <QTimer>

namespace views {
namespace {

constexpr int kFrameMilliseconds = 16;
// What runs all day is slow, and is smooth enough at the frame rate of a film.
constexpr int kEndlessFrameMilliseconds = 42;

QList<Animation::Runner *> &runners() {
    static auto *runners = new QList<Animation::Runner *>;
    return *runners;
}

void scheduleFrames();

} // namespace

/// Frames come from a real timer, but progress and the end come from the platform's clock.
class Animation::Runner : public QObject {
public:
    Runner(QObject *owner, std::optional<Timing> timing, std::function<void(double)> step,
           std::function<void(bool)> done)
        : QObject(owner), m_timing(std::move(timing)),
          m_step(std::make_shared<std::function<void(double)>>(std::move(step))),
          m_done(std::move(done)) {
        runners().append(this);
        if (m_timing) {
            m_end.start(m_timing->delay + m_timing->duration, [this] { end(true); });
            // Nothing moves while it waits, so the frames may rest until then.
            if (m_timing->delay > 0)
                m_begin.start(m_timing->delay, scheduleFrames);
        }
        // The end comes from the clock, hidden or not; only the frames between wait for the
        // window. What runs forever waits for its own view.
        if (auto *view = qobject_cast<QWidget *>(owner))
            (m_timing ? view->window() : view)->installEventFilter(this);
        scheduleFrames();
    }

    ~Runner() override { runners().removeOne(this); }

    bool isEndless() const { return !m_timing; }

    bool wantsFrames() const {
        if (m_begin.isActive())
            return false;
        const auto *view = qobject_cast<const QWidget *>(parent());
        if (!view)
            return true;
        const QWidget *shown = m_timing ? view->window() : view;
        return shown->isVisible() && !view->window()->isMinimized();
    }

    void renderFrame() {
        const double elapsed = platform::monotonicSeconds() - m_start;
        if (!m_timing)
            return step(elapsed);
        const double time = elapsed - m_timing->delay;
        if (time >= 0 && m_timing->duration > 0)
            step(m_timing->curve.valueForProgress(std::min(time / m_timing->duration, 1.0)));
    }

    void step(double value) {
        // The step may destroy this runner.
        const auto step = m_step;
        (*step)(value);
    }

    void end(bool finished) {
        const QPointer owner = parent();
        const auto step = m_step;
        const auto done = std::move(m_done);
        const bool jumps = finished && m_timing && m_timing->delay + m_timing->duration > 0;
        delete this;
        if (jumps)
            (*step)(1);
        if (done && owner)
            done(finished);
    }

    bool eventFilter(QObject *, QEvent *event) override {
        // Restoring a minimised window also shows its children.
        if (event->type() == QEvent::Show)
            QMetaObject::invokeMethod(this, scheduleFrames, Qt::QueuedConnection);
        return false;
    }

private:
    const std::optional<Timing> m_timing;
    const std::shared_ptr<std::function<void(double)>> m_step;
    std::function<void(bool)> m_done;
    const double m_start = platform::monotonicSeconds();
    platform::Timer m_begin;
    platform::Timer m_end;
};

namespace {

QTimer &frameTimer() {
    static QPointer<QTimer> timer;
    if (!timer) {
        timer = new QTimer(qApp);
        timer->setTimerType(Qt::PreciseTimer);
        timer->callOnTimeout(renderAnimationFrame);
    }
    return *timer;
}

void scheduleFrames() {
    QTimer *timer = &frameTimer();
    if (std::ranges::none_of(runners(), &Animation::Runner::wantsFrames))
        return timer->stop();
    const int interval = std::ranges::all_of(runners(), &Animation::Runner::isEndless)
                             ? kEndlessFrameMilliseconds
                             : kFrameMilliseconds;
    if (!timer->isActive() || timer->interval() != interval)
        timer->start(interval);
}

} // namespace

Animation::Animation(Runner *runner) : m_runner(runner) {}

bool Animation::isRunning() const {
    return !m_runner.isNull();
}

void Animation::stop() {
    if (m_runner)
        static_cast<Runner *>(m_runner.data())->end(false);
}

void Animation::finish() {
    if (m_runner)
        static_cast<Runner *>(m_runner.data())->end(true);
}

Animation animate(QObject *owner, const Timing &timing, std::function<void(double)> step,
                  std::function<void(bool)> done) {
    auto *runner = new Animation::Runner(owner, timing, std::move(step), std::move(done));
    const Animation animation(runner);
    runner->step(timing.delay + timing.duration > 0 ? 0 : 1);
    return animation;
}

Animation animateForever(QWidget *view, std::function<void(double)> step) {
    return Animation(new Animation::Runner(view, std::nullopt, std::move(step), {}));
}

Animation fade(QWidget *widget, double to, const Timing &timing, std::function<void(bool)> done) {
    return animate(
        widget, timing,
        [widget, from = alpha(widget), to](double progress) {
            setAlpha(widget, interpolate(from, to, progress));
        },
        std::move(done));
}

void renderAnimationFrame() {
    const QList<QPointer<Animation::Runner>> current(runners().begin(), runners().end());
    for (const auto &runner : current) {
        if (runner && runner->wantsFrames())
            runner->renderFrame();
    }
    scheduleFrames();
}

bool framesAreRunning() {
    return frameTimer().isActive();
}

QRectF interpolate(const QRectF &from, const QRectF &to, double progress) {
    return {interpolate(from.topLeft(), to.topLeft(), progress),
            interpolate(from.size(), to.size(), progress)};
}

} // namespace views
