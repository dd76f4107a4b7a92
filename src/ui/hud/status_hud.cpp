#include "ui/hud/status_hud.h"

#include "platform/main_thread.h"
#include "platform/views/window.h"
#include "ui/hud/status_hud_view.h"

#include <QAccessible>

namespace ui {
namespace {

using enum StatusHUDStyle;

constexpr double kMinimumDisplayTime = 0.3;
constexpr double kAppearanceDelay = 0.1;
constexpr double kDismissalDelay = 0.1;
constexpr double kFadeTime = 0.3;
constexpr double kSuccessDisplayTime = 2.0;
constexpr double kErrorDisplayTime = 1.3;

void tellScreenReader(QWidget *widget, QAccessible::Event what) {
    QAccessibleEvent event(widget, what);
    QAccessible::updateAccessibility(&event);
}

} // namespace

StatusHUD &StatusHUD::shared() {
    static auto *hud = new StatusHUD;
    return *hud;
}

StatusHUDAppearance &StatusHUD::appearance() {
    static auto *appearance = new StatusHUDAppearance;
    return *appearance;
}

StatusHUDLook &StatusHUD::look() {
    appearance().applyTo(m_look);
    return m_look;
}

StatusHUDView *StatusHUD::view() const {
    return m_view;
}

// Showing

void StatusHUD::show(const StatusHUDParameters &parameters) {
    showProgress(kIndeterminateProgress, parameters);
}

void StatusHUD::showProgress(double progress, const StatusHUDParameters &parameters) {
    shared().request({Progress, progress, parameters});
}

void StatusHUD::showSuccess(const StatusHUDParameters &parameters) {
    shared().request({Success, kIndeterminateProgress, parameters});
}

void StatusHUD::showError(const StatusHUDParameters &parameters) {
    shared().request({Error, kIndeterminateProgress, parameters});
}

void StatusHUD::showHUDWithProgress(double progress, StatusHUDStyle style,
                                    const StatusHUDParameters &parameters) {
    shared().request({style, progress, parameters});
}

void StatusHUD::showProgress(double progress, const std::optional<QString> &status,
                             StatusHUDStyle style, StatusHUDBackground backgroundType,
                             bool fullScreen, QWidget *view) {
    request({style, progress, {status, backgroundType, fullScreen, view}});
}

void StatusHUD::request(const Request &request) {
    m_heldBack.stop();
    m_autoDismissal.stop();
    const bool spinnerBecomesRing =
        style() == Progress && isIndeterminate() && request.progress != kIndeterminateProgress;
    if (m_waiting || style() == Hidden || spinnerBecomesRing)
        return apply(request);

    cancelDismissal();
    if (remainingDisplayTime() <= 0)
        return apply(request);
    m_waiting = true;
    m_heldBack.start(remainingDisplayTime(), [this, request] {
        if (!m_dismissing && m_view)
            apply(request);
    });
}

double StatusHUD::remainingDisplayTime() const {
    const double shownFor = m_shownSince ? platform::monotonicSeconds() - *m_shownSince : 0;
    return std::max(0.0, kMinimumDisplayTime - shownFor);
}

void StatusHUD::apply(const Request &request) {
    m_waiting = false;
    m_shown = request;
    const StatusHUDParameters &parameters = m_shown.parameters;
    if (look().circleSize == 0)
        m_look.circleSize = parameters.fullScreen ? 90 : 75;

    const StatusHUDView::Content content = {parameters.status, parameters.fullScreen, m_look};
    if (m_view) {
        m_view->setContent(content);
        m_shownSince = platform::monotonicSeconds();
        startIndicator();
    } else {
        // The last host may have been destroyed in the middle of a dismissal.
        cancelDismissal();
        attach(new StatusHUDView(content, parameters.backgroundType));
        platform::callAfter(kAppearanceDelay, m_view, [this] {
            startIndicator();
            animateAppearance();
        });
    }
    if (request.style != Progress) {
        m_autoDismissal.start(request.style == Success ? kSuccessDisplayTime : kErrorDisplayTime,
                              [] { dismiss(); });
    }
}

void StatusHUD::attach(StatusHUDView *view) {
    m_view = view;
    if (QWidget *host = m_shown.parameters.superview)
        addToView(host);
    else
        addToCurrentWindow();
    views::setAlpha(view, 0);
}

void StatusHUD::addToCurrentWindow() {
    if (!m_view)
        return;
    auto *overlay = new views::Overlay;
    addToView(overlay);
    m_attachment = overlay;
}

void StatusHUD::addToView(QWidget *host) {
    if (!m_view || !host)
        return;
    m_view->setParent(host);
    views::fillParent(m_view);
    m_view->show();
    // An overlay that was made for the view would be left empty over the window.
    if (QWidget *old = std::exchange(m_attachment, m_view); old && old != m_view && old != host)
        old->deleteLater();
}

void StatusHUD::startIndicator() {
    if (m_shown.style == Progress && !isIndeterminate())
        m_shown.progress = std::clamp(m_shown.progress, 0.0, 1.0);
    m_view->indicator()->start(m_shown.style, m_shown.progress, look());
}

void StatusHUD::animateAppearance() {
    if (!m_view)
        return;
    m_shownSince = platform::monotonicSeconds();
    const auto step = [this](double progress) {
        const double scale = std::lerp(1.2, 1.0, progress);
        views::setAlpha(m_view, progress);
        views::setTransform(m_view->contentView(), QTransform::fromScale(scale, scale));
    };
    m_appearance = views::animate(
        m_view, {.duration = kFadeTime, .curve = QEasingCurve::OutSine}, step, [this](bool) {
            m_view->setAccessibleDescription(status().value_or(QString()));
            tellScreenReader(m_view, QAccessible::Alert);
        });
}

// Updating

void StatusHUD::updateStatus(const QString &status) {
    StatusHUD &hud = shared();
    hud.m_shown.parameters.status = status;
    if (hud.m_view)
        hud.m_view->setupStatus(status, hud.look());
}

void StatusHUD::updateProgress(double progress, bool animated) {
    StatusHUD &hud = shared();
    if (hud.style() != Progress)
        return;
    if (hud.isIndeterminate())
        return showProgress(progress, hud.m_shown.parameters);
    hud.m_shown.progress = std::clamp(progress, 0.0, 1.0);
    hud.m_view->indicator()->updateProgress(progress, animated);
}

QImage StatusHUD::cropImage(const QImage &image, const QRect &pixels) {
    // QImage::copy() takes an empty rectangle for the whole image.
    const QRect inside = pixels.intersected(image.rect());
    return inside.isEmpty() ? QImage() : image.copy(inside);
}

// Dismissal

void StatusHUD::dismiss(Completion done) {
    StatusHUD &hud = shared();
    if (!hud.m_view)
        return;
    hud.m_dismissing = true;
    platform::callAfter(kDismissalDelay, hud.m_view, [&hud, done] {
        if (hud.m_dismissing)
            hud.fadeOut(done);
    });
}

void StatusHUD::dismissAnimated(Completion done) {
    StatusHUD &hud = shared();
    if (!hud.m_view)
        return;
    hud.m_dismissing = true;
    hud.fadeOut(std::move(done));
}

void StatusHUD::fadeOut(Completion done) {
    m_completions.append(std::move(done));
    if (m_completions.size() > 1)
        return;
    m_fadeDelay.start(remainingDisplayTime(), [this] {
        if (!m_view)
            return endDismissal();
        m_appearance.finish();
        m_fade.stop();
        m_fade = views::fade(m_view, 0, {.duration = kFadeTime, .curve = QEasingCurve::InSine},
                             [this](bool finished) {
                                 if (finished)
                                     endDismissal();
                             });
    });
}

void StatusHUD::cancelDismissal() {
    m_dismissing = false;
    m_fadeDelay.stop();
    callCompletions();
    if (!m_fade.isRunning())
        return;
    m_fade.stop();
    m_fade = views::fade(m_view, 1, {.duration = kFadeTime});
}

void StatusHUD::endDismissal() {
    m_dismissing = false;
    m_autoDismissal.stop();
    delete m_attachment;
    tellScreenReader(&views::Window::shared(), QAccessible::ObjectReorder);
    callCompletions();
}

void StatusHUD::callCompletions() {
    for (const Completion &done : std::exchange(m_completions, {})) {
        if (done)
            platform::callLater(done);
    }
}

} // namespace ui
