#pragma once

#include "platform/device.h"
#include "platform/views/animation.h"
#include "platform/views/view.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace views {

class NavigationBar;
class NavigationController;

/// Runs one screen, or one region of a screen. It owns its view, its child controllers and the
/// controller that it presents.
class ViewController : public QObject {
    Q_OBJECT

public:
    using Completion = std::function<void()>;

    ViewController();
    ~ViewController() override;

    /// Made on first use, as large as the screen, and then `viewDidLoad` runs.
    View *view();
    bool isViewLoaded() const { return !m_view.isNull(); }
    /// Whether the controller is appearing or has appeared.
    bool isAppearing() const { return m_appearing; }

    /// This screen's own bar, which a navigation controller shows above it. Made on first use.
    NavigationBar *navigationBar();
    /// The nearest ancestor of that kind, or null.
    NavigationController *navigationController() const;

    // Containment. The container places the child's view, and makes its appearance calls.

    ViewController *parentViewController() const { return m_parent; }
    const QList<ViewController *> &childViewControllers() const { return m_children; }
    /// Calls the child's `willMoveToParent`; the container calls `didMoveToParent` when it is done.
    ViewController *addChild(std::unique_ptr<ViewController> child);
    /// Calls `didMoveToParent(nullptr)`; the container has called `willMoveToParent(nullptr)`.
    /// The view stays where it is until the controller is destroyed.
    std::unique_ptr<ViewController> removeFromParent();
    virtual void willMoveToParent(ViewController *) {}
    virtual void didMoveToParent(ViewController *) {}

    /// `viewWillAppear` or `viewWillDisappear`, and then the matching "did".
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();

    // Modal presentation.

    /// Covers the window with `controller`. If another is already presented, it goes on top of
    /// that. `done` is called later.
    void present(std::unique_ptr<ViewController> controller, bool animated, Completion done = {});
    /// Ends what this controller presents; if that is nothing, the presentation that holds it.
    /// `done` is called later, just before the dismissed controllers are destroyed; it is called
    /// too if there was nothing to dismiss.
    void dismiss(bool animated, Completion done = {});
    ViewController *presentedViewController() const;
    ViewController *presentingViewController() const;
    /// The end of the chain of presentations that starts here.
    ViewController *topViewController();

    // Rotation. These pass the call on to the children and the presented controller.

    virtual void willRotate(platform::Orientation to, double duration);
    virtual void willAnimateRotation(platform::Orientation to, double duration);
    virtual void didRotate(platform::Orientation from);

protected:
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}

private:
    /// The ancestor that fills the window; presentations hang on it.
    ViewController *outermost() const;
    void endPresentation(bool animated, Completion done);
    QList<ViewController *> dependents() const;

    QPointer<View> m_view;
    QPointer<NavigationBar> m_navigationBar;
    ViewController *m_parent = nullptr;
    QList<ViewController *> m_children;

    ViewController *m_presenting = nullptr;
    std::unique_ptr<ViewController> m_presented;
    Animation m_presentation;
    bool m_dismissed = false;

    bool m_appearing = false;
    bool m_inTransition = false;
    bool m_transitionIsAnimated = false;
};

} // namespace views
