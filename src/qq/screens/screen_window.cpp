#include "qq/screens/screen_window.h"

#include "platform/main_thread.h"
#include "platform/notifications.h"

namespace qq {
namespace {

constexpr double kSlideSeconds = 0.3;

} // namespace

ScreenWindow::ScreenWindow(std::unique_ptr<views::ViewController> root,
                           std::function<bool(platform::Orientation)> allowsOrientation)
    : m_earlierFocus(views::Window::shared().focusWidget()), m_overlay(new views::Overlay),
      m_root(root.release()), m_allowsOrientation(std::move(allowsOrientation)) {
    keepOrientation();
    // Later, so that every observer has seen the turn before it is undone.
    platform::observe(platform::kOrientationDidChange, this, [this](const auto &) {
        platform::callLater(this, [this] { keepOrientation(); });
    });

    m_root->setParent(m_overlay);
    m_root->view()->setParent(m_overlay);
    views::fillParent(m_root->view());
    m_root->view()->show();
    m_overlay->setFocus();
    m_root->beginAppearanceTransition(true, false);
    m_root->endAppearanceTransition();
}

ScreenWindow::~ScreenWindow() {
    m_overlay->remove();
    if (m_earlierFocus)
        m_earlierFocus->setFocus();
}

void ScreenWindow::slideIn() {
    m_slide = views::animate(this, {kSlideSeconds}, [this](double progress) {
        m_overlay->move(qRound(m_overlay->width() * (progress - 1)), 0);
    });
}

void ScreenWindow::slideOut(std::function<void()> done) {
    m_slide.stop();
    const auto step = [this, from = double(m_overlay->x())](double progress) {
        m_overlay->move(qRound(views::interpolate(from, -double(m_overlay->width()), progress)), 0);
    };
    m_slide = views::animate(this, {kSlideSeconds}, step, [done](bool) { done(); });
}

void ScreenWindow::keepOrientation() {
    using enum platform::Orientation;
    for (const auto candidate : {platform::orientation(), m_orientation, Portrait, LandscapeLeft,
                                 LandscapeRight, PortraitUpsideDown}) {
        if (m_allowsOrientation(candidate)) {
            m_orientation = candidate;
            break;
        }
    }
    if (m_orientation != platform::orientation())
        platform::setOrientation(m_orientation);
}

} // namespace qq
