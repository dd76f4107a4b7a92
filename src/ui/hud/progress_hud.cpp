#include "ui/hud/progress_hud.h"

#include "platform/main_thread.h"
#include "platform/serial_queue.h"
#include "platform/views/label.h"
#include "platform/views/spinner.h"
#include "ui/hud/progress_views.h"

#include <QPainter>
#include <QThreadPool>

#include <cmath>
#include <mutex>
#include <thread>

namespace ui {
namespace {

using namespace views;

constexpr double kAnimationSeconds = 0.3;
constexpr double kSpacing = 4;
constexpr double kFaintest = 0.02;

/// The scale at which the HUD sets out. It leaves at the one as far on the other side of 1.
double entryScale(ProgressHUDAnimation animation) {
    if (animation == ProgressHUDAnimation::ZoomOut)
        return 1.5;
    return animation == ProgressHUDAnimation::ZoomIn ? 0.5 : 1;
}

} // namespace

// Whichever comes first, the task's thread or a call of `launchExecution`, takes the job, so that
// it runs once; the thread needs nothing of the HUD, which may be gone before it is done.
struct ProgressHUD::Execution {
    std::mutex mutex;
    std::function<void()> job;

    void run() {
        std::unique_lock lock(mutex);
        const std::function<void()> taken = std::exchange(job, {});
        lock.unlock();
        if (taken)
            taken();
    }
};

ProgressHUD::ProgressHUD(QWidget *view)
    : View({}, view), ProgressHUDHandle(this, [this] { refresh(); }),
      m_label(new Label({}, {}, this)), m_detailsLabel(new Label({}, {}, this)),
      m_spinner(new Spinner(Spinner::Style::WhiteLarge, this)),
      m_round(new RoundProgressView(this)), m_bar(new BarProgressView(this)) {
    m_spinner->startAnimating();
    m_round->hide();
    m_bar->hide();
    m_indicator = m_spinner;
    setVisible(false);
    setAlpha(this, 0);
    fillParent(this);
    refresh();
}

qsizetype ProgressHUD::hideAllHUDsForView(QWidget *view, bool animated) {
    const QList<ProgressHUD *> huds = allHUDsForView(view);
    for (ProgressHUD *hud : huds)
        hud->hideAndRemove(animated);
    return huds.size();
}

// Showing and hiding

void ProgressHUD::show(bool animated) {
    m_useAnimation = animated;
    const double graceTime = properties().graceTime;
    if (graceTime <= 0)
        return showUsingAnimation(m_useAnimation);
    m_graceTimer.start(graceTime, [this] { handleGraceTimer(); });
}

void ProgressHUD::handleGraceTimer() {
    if (properties().taskInProgress)
        showUsingAnimation(m_useAnimation);
}

void ProgressHUD::handleMinShowTimer() {
    hideUsingAnimation(m_useAnimation);
}

void ProgressHUD::hide(bool animated) {
    m_useAnimation = animated;
    const double remaining =
        m_showStarted ? *m_showStarted + properties().minShowTime - platform::monotonicSeconds()
                      : 0;
    if (remaining > 0)
        m_minShowTimer.start(remaining, [this] { handleMinShowTimer(); });
    else
        hideUsingAnimation(m_useAnimation);
}

void ProgressHUD::hide(bool animated, double delay) {
    m_delayedHide.start(delay, [this, animated] { hideDelayed(animated); });
}

void ProgressHUD::hideAndRemove(bool animated) {
    change([](auto &properties) { properties.removeFromSuperViewOnHide = true; });
    hide(animated);
}

void ProgressHUD::showUsingAnimation(bool animated) {
    m_useAnimation = animated;
    // A fade-out that is cut short still ends as one, which may remove the HUD.
    const QPointer self = this;
    m_animation.stop();
    if (!self || !parent())
        return;
    m_delayedHide.stop();
    m_showStarted = platform::monotonicSeconds();
    setVisible(true);
    const double scale = entryScale(properties().animationType);
    setTransform(this, QTransform::fromScale(scale, scale));
    animateTo(1, 1, {});
}

void ProgressHUD::hideUsingAnimation(bool animated) {
    m_useAnimation = animated;
    m_minShowTimer.stop();
    if (m_isFadingOut)
        return m_animation.stop();
    m_animation.stop();
    if (!std::exchange(m_showStarted, std::nullopt) || !m_useAnimation)
        return done();
    m_isFadingOut = true;
    animateTo(kFaintest, 2 - entryScale(properties().animationType), [this](bool) { done(); });
}

void ProgressHUD::animateTo(double toAlpha, double toScale, std::function<void(bool)> done) {
    const auto step = [=, this, fromAlpha = alpha(this),
                       fromScale = transform(this).m11()](double progress) {
        const double scale = std::lerp(fromScale, toScale, progress);
        setAlpha(this, std::lerp(fromAlpha, toAlpha, progress));
        setTransform(this, QTransform::fromScale(scale, scale));
    };
    m_animation =
        animate(this, {.duration = m_useAnimation ? kAnimationSeconds : 0}, step, std::move(done));
}

void ProgressHUD::done() {
    // A fade that is still running is cut short, and its end comes back here once.
    if (std::exchange(m_isFadingOut, false) && m_animation.isRunning())
        return m_animation.stop();
    m_delayedHide.stop();
    setAlpha(this, 0);
    setVisible(false);
    if (properties().removeFromSuperViewOnHide) {
        setParent(nullptr);
        deleteLater();
    }
    const QPointer self = this;
    if (const auto completion = std::exchange(m_completion, {}))
        completion();
    if (self)
        Q_EMIT hudWasHidden(this);
}

// Tasks

std::function<void()> ProgressHUD::beginTask(Task task) {
    change([](auto &properties) { properties.taskInProgress = true; });
    const auto finished = platform::guarded(this, [this] { cleanUp(); });
    m_execution = std::make_shared<Execution>();
    m_execution->job = [task = std::move(task), handle = ProgressHUDHandle(*this), finished] {
        task(handle);
        platform::callLater(finished);
    };
    return [execution = m_execution] { execution->run(); };
}

void ProgressHUD::launchExecution() {
    if (m_execution)
        m_execution->run();
}

void ProgressHUD::cleanUp() {
    change([](auto &properties) { properties.taskInProgress = false; });
    hide(m_useAnimation);
}

void ProgressHUD::showWhileExecuting(Task task, bool animated) {
    std::thread(beginTask(std::move(task))).detach();
    show(animated);
}

void ProgressHUD::showAnimated(bool animated, Task task, platform::SerialQueue *queue,
                               std::function<void()> completion) {
    m_completion = std::move(completion);
    if (queue)
        queue->post(beginTask(std::move(task)));
    else
        QThreadPool::globalInstance()->start(beginTask(std::move(task)));
    show(animated);
}

// Contents

void ProgressHUD::setCustomView(QWidget *view) {
    if (view == m_customView)
        return;
    delete m_customView;
    m_customView = view;
    if (view) {
        view->setParent(this);
        // Or it would appear with the HUD, whatever the mode.
        view->hide();
    }
    refresh();
}

void ProgressHUD::refresh() {
    setupLabels();
    updateIndicators();
}

void ProgressHUD::relayout() {
    arrange(properties());
    update();
}

void ProgressHUD::setupLabels() {
    const ProgressHUDProperties now = properties();
    m_label->setText(now.labelText);
    m_label->setTextStyle({now.labelFont, now.labelColor, Qt::AlignHCenter, 1});
    m_detailsLabel->setText(now.detailsLabelText);
    m_detailsLabel->setTextStyle(
        {now.detailsLabelFont, now.detailsLabelColor, Qt::AlignHCenter, 0});
    relayout();
}

void ProgressHUD::updateIndicators() {
    const ProgressHUDProperties properties = this->properties();
    QWidget *const byMode[] = {m_spinner, m_round, m_bar, m_round, m_customView, nullptr};
    const auto mode = size_t(properties.mode);
    if (mode < std::size(byMode) && byMode[mode] != m_indicator) {
        if (m_indicator)
            m_indicator->hide();
        m_indicator = byMode[mode];
        if (m_indicator)
            m_indicator->show();
    }
    m_spinner->setColor(properties.activityIndicatorColor);
    RoundProgressView::Look round = m_round->look();
    round.annular = properties.mode == Mode::AnnularDeterminate;
    m_round->setLook(round);
    if (auto *view = qobject_cast<ProgressView *>(m_indicator))
        view->setProgress(properties.progress);
    else if (m_indicator && m_indicator->metaObject()->indexOfProperty("progress") >= 0)
        m_indicator->setProperty("progress", properties.progress);
    relayout();
}

void ProgressHUD::arrange(const ProgressHUDProperties &properties) {
    const double margin = properties.margin;
    const double maxWidth = std::max(0.0, width() - 4 * margin);
    const auto centered = [&](const QSizeF &size) {
        return QRectF(QPointF(std::round((width() - size.width()) / 2) + properties.xOffset,
                              std::round((height() - size.height()) / 2) + properties.yOffset),
                      size);
    };

    // Each element is stacked under the last, from the top of the contents.
    QSizeF total(0, 0);
    QList<std::pair<QWidget *, QRectF>> frames;
    const auto stack = [&](QWidget *widget, const QSizeF &size) {
        if (size.height() > 0 && total.height() > 0)
            total.rheight() += kSpacing;
        frames.append({widget, QRectF(QPointF(centered(size).x(), total.height()), size)});
        total = {std::max(total.width(), std::min(size.width(), maxWidth)),
                 total.height() + size.height()};
    };
    if (m_indicator)
        stack(m_indicator, m_indicator->size());
    stack(m_label, QSizeF(m_label->sizeHint()).boundedTo({maxWidth, double(height())}));
    const double room = std::max(0.0, height() - total.height() - kSpacing - 4 * margin);
    stack(m_detailsLabel, m_detailsLabel->sizeThatFits(maxWidth).boundedTo({maxWidth, room}));

    total += QSizeF(2 * margin, 2 * margin);
    for (const auto &[widget, frame] : frames)
        setFrame(widget, frame.translated(0, centered(total).y() + margin));

    const double side = std::max(total.width(), total.height());
    if (properties.square && side <= width() - 2 * margin)
        total.setWidth(side);
    if (properties.square && side <= height() - 2 * margin)
        total.setHeight(side);
    m_panel = centered(total.expandedTo(properties.minSize));
}

void ProgressHUD::resizeEvent(QResizeEvent *event) {
    View::resizeEvent(event);
    arrange(properties());
}

void ProgressHUD::paintEvent(QPaintEvent *event) {
    View::paintEvent(event);
    const ProgressHUDProperties now = properties();
    QPainter painter(this);
    if (now.dimBackground) {
        QRadialGradient gradient(QRectF(rect()).center(), std::min(width(), height()));
        gradient.setStops({{0, Qt::transparent}, {1, QColor::fromRgbF(0, 0, 0, 0.75F)}});
        painter.fillRect(rect(), gradient);
    }
    const QColor black = QColor::fromRgbF(0, 0, 0, float(std::clamp(now.opacity, 0.0, 1.0)));
    Backdrop{now.color.value_or(black), now.cornerRadius}.paint(painter, m_panel);
}

} // namespace ui
