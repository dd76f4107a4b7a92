#include "platform/views/view_controller.h"

#include "platform/main_thread.h"
#include "platform/views/navigation_bar.h"
#include "platform/views/navigation_controller.h"
#include "platform/views/window.h"

namespace views {
namespace {

Timing slideTiming(bool animated) {
    return {.duration = animated ? 0.35 : 0, .curve = QEasingCurve::OutCubic};
}

} // namespace

ViewController::ViewController() = default;

ViewController::~ViewController() {
    // Controllers go before the views that hold theirs.
    m_presented.reset();
    while (!m_children.isEmpty())
        delete m_children.takeLast();
    if (m_parent)
        m_parent->m_children.removeOne(this);
    delete m_navigationBar;
    delete m_view;
}

View *ViewController::view() {
    if (!m_view) {
        m_view = new View;
        setFrame(m_view, screenBounds());
        viewDidLoad();
    }
    return m_view;
}

NavigationBar *ViewController::navigationBar() {
    if (!m_navigationBar)
        m_navigationBar = new NavigationBar;
    return m_navigationBar;
}

NavigationController *ViewController::navigationController() const {
    for (ViewController *ancestor = m_parent; ancestor; ancestor = ancestor->m_parent) {
        if (auto *navigation = qobject_cast<NavigationController *>(ancestor))
            return navigation;
    }
    return nullptr;
}

ViewController *ViewController::addChild(std::unique_ptr<ViewController> child) {
    child->willMoveToParent(this);
    child->m_parent = this;
    m_children.append(child.get());
    return child.release();
}

std::unique_ptr<ViewController> ViewController::removeFromParent() {
    if (!m_parent)
        return nullptr;
    std::exchange(m_parent, nullptr)->m_children.removeOne(this);
    didMoveToParent(nullptr);
    return std::unique_ptr<ViewController>(this);
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    if (appearing == m_appearing)
        return;
    view();
    m_appearing = appearing;
    m_inTransition = true;
    m_transitionIsAnimated = animated;
    if (appearing)
        viewWillAppear(animated);
    else
        viewWillDisappear(animated);
}

void ViewController::endAppearanceTransition() {
    if (!std::exchange(m_inTransition, false))
        return;
    if (m_appearing)
        viewDidAppear(m_transitionIsAnimated);
    else
        viewDidDisappear(m_transitionIsAnimated);
}

ViewController *ViewController::outermost() const {
    return m_parent ? m_parent->outermost() : const_cast<ViewController *>(this);
}

ViewController *ViewController::presentedViewController() const {
    return outermost()->m_presented.get();
}

ViewController *ViewController::presentingViewController() const {
    return outermost()->m_presenting;
}

ViewController *ViewController::topViewController() {
    if (outermost()->m_dismissed)
        return Window::shared().topViewController();
    ViewController *presented = presentedViewController();
    return presented ? presented->topViewController() : this;
}

void ViewController::present(std::unique_ptr<ViewController> controller, bool animated,
                             Completion done) {
    ViewController *host = topViewController()->outermost();
    if (host->m_presenting)
        host->m_presenting->m_presentation.finish();
    host->m_presentation.finish();

    ViewController *guest = controller.get();
    guest->m_presenting = host;
    host->m_presented = std::move(controller);
    endEditing(host->view());
    Window::shared().addScreen(guest->view());
    host->beginAppearanceTransition(false, animated);
    guest->beginAppearanceTransition(true, animated);

    View *screen = guest->view();
    host->m_presentation = animate(
        guest, slideTiming(animated),
        [screen](double progress) { screen->move(0, qRound(screen->height() * (1 - progress))); },
        [host, guest, done](bool) {
            host->view()->hide();
            host->endAppearanceTransition();
            guest->endAppearanceTransition();
            if (done)
                platform::callLater(done);
        });
}

void ViewController::dismiss(bool animated, Completion done) {
    ViewController *host = presentedViewController() ? outermost() : presentingViewController();
    if (host)
        host->endPresentation(animated, std::move(done));
    else if (done)
        platform::callLater(std::move(done));
}

void ViewController::endPresentation(bool animated, Completion done) {
    // Of a chain of presentations only the last is on the screen, and only that one slides away.
    ViewController *top = m_presented->topViewController();
    top->m_presenting->m_presentation.finish();
    if (!m_presented)
        return dismiss(animated, std::move(done));
    ViewController *leaving = m_presented.release();
    leaving->setParent(this);
    leaving->m_presenting = nullptr;
    for (ViewController *link = leaving; link; link = link->m_presented.get())
        link->m_dismissed = true;

    View *screen = top->view();
    endEditing(screen);
    setInteractive(screen, false);
    view()->show();
    top->beginAppearanceTransition(false, animated);
    beginAppearanceTransition(true, animated);

    m_presentation = animate(
        leaving, slideTiming(animated),
        [screen](double progress) { screen->move(0, qRound(screen->height() * progress)); },
        [this, top, leaving, done](bool) {
            top->view()->hide();
            top->endAppearanceTransition();
            endAppearanceTransition();
            platform::callLater([leaving = QPointer(leaving), done] {
                if (done && leaving)
                    done();
                delete leaving;
            });
        });
}

QList<ViewController *> ViewController::dependents() const {
    QList<ViewController *> controllers = m_children;
    if (m_presented)
        controllers.append(m_presented.get());
    return controllers;
}

void ViewController::willRotate(platform::Orientation to, double duration) {
    for (ViewController *controller : dependents())
        controller->willRotate(to, duration);
}

void ViewController::willAnimateRotation(platform::Orientation to, double duration) {
    for (ViewController *controller : dependents())
        controller->willAnimateRotation(to, duration);
}

void ViewController::didRotate(platform::Orientation from) {
    for (ViewController *controller : dependents())
        controller->didRotate(from);
}

} // namespace views
