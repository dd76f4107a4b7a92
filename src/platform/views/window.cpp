#include "platform/views/window.h"

#include "platform/application/bundle.h"
#include "platform/application/lifecycle.h"
#include "platform/notifications.h"
#include "platform/views/touch_router.h"

#include <QEvent>

namespace views {

Window &Window::shared() {
    static auto *window = new Window;
    return *window;
}

Window::Window() : View({Qt::white}), m_screens(new View({}, this)) {
    setWindowTitle(platform::mainBundle().displayName);
    setFixedSize(screenBounds().size().toSize());
    fillParent(m_screens);
    new TouchRouter(this);
    platform::observe(platform::kOrientationDidChange, this, [this](const auto &) { rotate(); });
}

void Window::setRootViewController(std::unique_ptr<ViewController> controller) {
    if (ViewController *top = topViewController()) {
        top->beginAppearanceTransition(false, false);
        top->endAppearanceTransition();
    }
    m_root = std::move(controller);
    if (!m_root)
        return;
    addScreen(m_root->view());
    m_root->beginAppearanceTransition(true, false);
    m_root->endAppearanceTransition();
}

ViewController *Window::topViewController() const {
    return m_root ? m_root->topViewController() : nullptr;
}

void Window::addScreen(View *screen) {
    screen->setParent(m_screens);
    fillParent(screen);
    screen->show();
    screen->raise();
}

void Window::rotate() {
    constexpr double kDuration = 0.3;
    const platform::Orientation to = platform::orientation();
    const platform::Orientation from = std::exchange(m_orientation, to);
    if (m_root)
        m_root->willRotate(to, kDuration);
    setFixedSize(screenBounds().size().toSize());
    if (m_root) {
        m_root->willAnimateRotation(to, kDuration);
        m_root->didRotate(from);
    }
}

void Window::driveLifecycle() {
    // Without a window manager the focus never comes, so the start does not wait for it.
    m_drivesLifecycle = true;
    platform::setApplicationState(platform::ApplicationState::Active);
}

void Window::endLifecycle() {
    m_drivesLifecycle = false;
    hide();
}

void Window::changeEvent(QEvent *event) {
    using enum platform::ApplicationState;
    if (!m_drivesLifecycle)
        return;
    if (event->type() != QEvent::ActivationChange && event->type() != QEvent::WindowStateChange)
        return;
    if (isMinimized())
        platform::setApplicationState(Background);
    else if (event->type() == QEvent::ActivationChange ||
             platform::applicationState() == Background)
        platform::setApplicationState(isActiveWindow() ? Active : Inactive);
}

Overlay::Overlay(WindowLevel level) : View({}, &Window::shared()), m_level(level) {
    fillParent(this);
    bringToFront();
}

void Overlay::bringToFront() {
    raise();
    for (Overlay *other : parent()->findChildren<Overlay *>(Qt::FindDirectChildrenOnly)) {
        if (other->m_level > m_level) {
            stackUnder(other);
            break;
        }
    }
    show();
}

void Overlay::remove() {
    hide();
    deleteLater();
}

} // namespace views
