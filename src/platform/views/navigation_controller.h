#pragma once

#include "platform/views/view_controller.h"

#include <QHash>

namespace views {

/// A stack of screens, each under its own `navigationBar()`. A screen above the first that has no
/// left item gets one that goes back.
class NavigationController : public ViewController {
    Q_OBJECT

public:
    explicit NavigationController(std::unique_ptr<ViewController> root);

    /// From the first screen to the visible one.
    const QList<ViewController *> &viewControllers() const { return m_stack; }
    ViewController *visibleViewController() const { return m_stack.last(); }

    void push(std::unique_ptr<ViewController> controller, bool animated);
    /// The controller is destroyed once it has left. The first screen stays.
    void pop(bool animated);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    QWidget *pageOf(ViewController *controller);
    void slide(ViewController *from, ViewController *to, bool forward, bool animated);

    QList<ViewController *> m_stack;
    /// Each holds a controller's bar and its view.
    QHash<ViewController *, QWidget *> m_pages;
    Animation m_slide;
};

} // namespace views
