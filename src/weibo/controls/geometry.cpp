#include "weibo/controls/geometry.h"

#include "platform/views/scroll_view.h"
#include "platform/views/window.h"

#include <QPainter>

namespace weibo {
namespace {

using views::ViewController;

bool isScrolledContent(const QWidget *view) {
    const auto *scroller = qobject_cast<views::ScrollView *>(view->parentWidget());
    return scroller && scroller->content() == view;
}

ViewController *ownerOf(const QWidget *view, ViewController *controller) {
    if (controller->isViewLoaded() && controller->view() == view)
        return controller;
    for (ViewController *child : controller->childViewControllers()) {
        if (ViewController *owner = ownerOf(view, child))
            return owner;
    }
    return nullptr;
}

QImage render(QWidget *view, const QRect &rect, double scale) {
    QImage image((rect.size() * scale).expandedTo({1, 1}), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(scale, scale);
    if (!view->size().isEmpty())
        view->render(&painter, -rect.topLeft(), {}, QWidget::DrawChildren);
    painter.end();
    image.setDevicePixelRatio(scale);
    return image;
}

} // namespace

QPoint wbScreenOrigin(const QWidget *view) {
    return offsetFromView(view, nullptr);
}

QRect wbScreenFrame(const QWidget *view) {
    const auto *scroller = qobject_cast<const views::ScrollView *>(view);
    return convertFrameToWindow(view).translated(scroller ? -scroller->contentOffset().toPoint()
                                                          : QPoint());
}

QPoint offsetFromView(const QWidget *view, const QWidget *ancestor) {
    QPoint offset;
    for (; view && view != ancestor && view->parentWidget(); view = view->parentWidget()) {
        if (!isScrolledContent(view))
            offset += view->pos();
    }
    return offset;
}

QRect convertFrameToWindow(const QWidget *view, const QWidget *ancestor) {
    const QWidget *top = ancestor && ancestor->isAncestorOf(view) ? ancestor : view->window();
    return {view->mapTo(top, QPoint()), view->size()};
}

void removeAllSubviews(QWidget *view) {
    for (QWidget *child : view->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        child->setParent(nullptr);
        child->deleteLater();
    }
}

ViewController *viewController(const QWidget *view) {
    while ((view = view->parentWidget())) {
        for (ViewController *screen = views::Window::shared().rootViewController(); screen;
             screen = screen->presentedViewController()) {
            if (ViewController *owner = ownerOf(view, screen))
                return owner;
        }
    }
    return nullptr;
}

QImage imageFromView(QWidget *view, const std::optional<QRect> &rect) {
    const QRect part = rect.value_or(view->rect());
    return part.isEmpty() ? QImage() : render(view, part, platform::screenScale());
}

QImage imageFromViewWithLowResolution(QWidget *view, const std::optional<QRect> &rect) {
    return render(view, rect.value_or(view->rect()), 0.5);
}

QRectF expandedFrame(const QRectF &frame, double offset, Qt::Orientations directions) {
    const double x = directions.testFlag(Qt::Horizontal) ? offset : 0;
    const double y = directions.testFlag(Qt::Vertical) ? offset : 0;
    return frame.isEmpty() ? QRectF() : frame.adjusted(-x, -y, x, y);
}

} // namespace weibo
