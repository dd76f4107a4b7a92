#include "feedback/screen/screen_holder.h"

#include "platform/views/navigation_bar.h"

namespace feedback {
namespace {

void place(QWidget *widget, QWidget *parent) {
    widget->setParent(parent);
    views::fillParent(widget);
    widget->show();
}

} // namespace

ScreenHolder::ScreenHolder(ViewController *screen) {
    std::unique_ptr<ViewController> borrowed = screen->removeFromParent();
    addChild(borrowed ? std::move(borrowed) : std::unique_ptr<ViewController>(screen));
    screen->didMoveToParent(this);
}

ScreenHolder::~ScreenHolder() {
    ViewController *borrowed = screen();
    if (!borrowed)
        return;
    borrowed->beginAppearanceTransition(false, false);
    borrowed->endAppearanceTransition();
    if (borrowed->isViewLoaded())
        borrowed->view()->setParent(nullptr);
    if (borrowed->navigationBar()->parentWidget() == navigationBar())
        borrowed->navigationBar()->setParent(nullptr);
    borrowed->removeFromParent().release();
}

bool ScreenHolder::isShown(const ViewController *screen) {
    return screen->presentingViewController() || screen->navigationController();
}

void ScreenHolder::viewWillAppear(bool animated) {
    if (!screen())
        return;
    place(screen()->view(), view());
    if (navigationController())
        place(screen()->navigationBar(), navigationBar());
    screen()->beginAppearanceTransition(true, animated);
}

void ScreenHolder::viewDidAppear(bool) {
    if (screen())
        screen()->endAppearanceTransition();
}

void ScreenHolder::viewWillDisappear(bool animated) {
    if (screen())
        screen()->beginAppearanceTransition(false, animated);
}

void ScreenHolder::viewDidDisappear(bool) {
    if (screen())
        screen()->endAppearanceTransition();
}

} // namespace feedback
