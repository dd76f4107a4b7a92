#include "platform/views/navigation_controller.h"

#include "platform/views/navigation_bar.h"

namespace views {

NavigationController::NavigationController(std::unique_ptr<ViewController> root) {
    m_stack.append(addChild(std::move(root)));
    m_stack.first()->didMoveToParent(this);
}

void NavigationController::push(std::unique_ptr<ViewController> controller, bool animated) {
    m_slide.finish();
    ViewController *from = m_stack.last();
    m_stack.append(addChild(std::move(controller)));
    slide(from, m_stack.last(), true, animated);
}

void NavigationController::pop(bool animated) {
    m_slide.finish();
    if (m_stack.size() < 2)
        return;
    ViewController *from = m_stack.takeLast();
    from->willMoveToParent(nullptr);
    slide(from, m_stack.last(), false, animated);
}

QWidget *NavigationController::pageOf(ViewController *controller) {
    View *container = view();
    if (QWidget *page = m_pages.value(controller))
        return page;
    View *page = add<View>(container, container->rect(), Backdrop{Qt::white});
    m_pages.insert(controller, page);
    fillParent(page);

    View *content = controller->view();
    content->setParent(page);
    fillParent(content, {0, NavigationBar::kHeight, 0, 0});
    content->show();

    NavigationBar *bar = controller->navigationBar();
    bar->setParent(page);
    bar->show();
    connect(page, &View::resized, bar, [=] { bar->resize(page->width(), bar->height()); });
    if (controller != m_stack.first() && !bar->leftItem())
        bar->setLeftItem(bar->textItem("返回", this, [this] { pop(true); }));
    return page;
}

void NavigationController::slide(ViewController *from, ViewController *to, bool forward,
                                 bool animated) {
    QWidget *lower = pageOf(forward ? from : to);
    QWidget *upper = pageOf(forward ? to : from);
    endEditing(view());
    lower->show();
    upper->show();
    upper->raise();
    from->beginAppearanceTransition(false, animated);
    if (isAppearing())
        to->beginAppearanceTransition(true, animated);

    const auto step = [=](double progress) {
        const double covered = forward ? progress : 1 - progress;
        upper->move(qRound(upper->width() * (1 - covered)), 0);
        lower->move(qRound(-lower->width() * covered / 3), 0);
    };
    const auto done = [=, this](bool) {
        m_pages.value(from)->hide();
        from->endAppearanceTransition();
        to->endAppearanceTransition();
        if (forward)
            return to->didMoveToParent(this);
        ViewController *gone = from->removeFromParent().release();
        gone->setParent(this);
        gone->deleteLater();
        connect(gone, &QObject::destroyed, m_pages.take(from), &QObject::deleteLater);
    };
    m_slide = animate(this, {.duration = animated ? 0.3 : 0, .curve = QEasingCurve::OutCubic}, step,
                      done);
}

void NavigationController::viewDidLoad() {
    pageOf(m_stack.last());
}

void NavigationController::viewWillAppear(bool animated) {
    m_stack.last()->beginAppearanceTransition(true, animated);
}

void NavigationController::viewDidAppear(bool) {
    m_stack.last()->endAppearanceTransition();
}

void NavigationController::viewWillDisappear(bool animated) {
    m_stack.last()->beginAppearanceTransition(false, animated);
}

void NavigationController::viewDidDisappear(bool) {
    m_stack.last()->endAppearanceTransition();
}

} // namespace views
