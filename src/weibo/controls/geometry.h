#pragma once

#include "platform/views/frame.h"
#include "platform/views/view_controller.h"

/// A view's frame edge by edge, its place in the tree, and its picture. Unlike `QRect`'s, the right
/// and the bottom lie just outside the view. A setter keeps the other values.
namespace weibo {

inline int wbLeft(const QWidget *view) {
    return view->x();
}
inline int wbTop(const QWidget *view) {
    return view->y();
}
inline int wbRight(const QWidget *view) {
    return view->x() + view->width();
}
inline int wbBottom(const QWidget *view) {
    return view->y() + view->height();
}
inline double wbCenterX(const QWidget *view) {
    return views::centerX(view);
}
inline double wbCenterY(const QWidget *view) {
    return views::centerY(view);
}

inline void setWbLeft(QWidget *view, double x) {
    views::setX(view, x);
}
inline void setWbTop(QWidget *view, double y) {
    views::setY(view, y);
}
inline void setWbRight(QWidget *view, double x) {
    setWbLeft(view, x - view->width());
}
inline void setWbBottom(QWidget *view, double y) {
    setWbTop(view, y - view->height());
}
inline void setWbCenterX(QWidget *view, double x) {
    views::setCenterX(view, x);
}
inline void setWbCenterY(QWidget *view, double y) {
    views::setCenterY(view, y);
}
inline void setWbWidth(QWidget *view, double width) {
    views::setWidth(view, width);
}
inline void setWbHeight(QWidget *view, double height) {
    views::setHeight(view, height);
}

inline QPoint wbOrigin(const QWidget *view) {
    return view->pos();
}
inline QSize wbSize(const QWidget *view) {
    return view->size();
}
inline void setWbOrigin(QWidget *view, QPoint origin) {
    view->move(origin);
}
inline void setWbSize(QWidget *view, QSize size) {
    view->resize(size);
}

/// The view's origin in its window if nothing were scrolled.
QPoint wbScreenOrigin(const QWidget *view);
/// Where the view is seen. A scroll view's own offset counts too.
QRect wbScreenFrame(const QWidget *view);

inline int wbWidth(const QWidget *view) {
    return view->width();
}
inline int wbHeight(const QWidget *view) {
    return view->height();
}
/// Each is 0 for no view.
inline int wbScreenX(const QWidget *view) {
    return view ? wbScreenOrigin(view).x() : 0;
}
inline int wbScreenY(const QWidget *view) {
    return view ? wbScreenOrigin(view).y() : 0;
}
inline int wbScreenViewX(const QWidget *view) {
    return view ? wbScreenFrame(view).x() : 0;
}
inline int wbScreenViewY(const QWidget *view) {
    return view ? wbScreenFrame(view).y() : 0;
}
/// The view's origin in `ancestor`, or in its window, if nothing were scrolled.
QPoint offsetFromView(const QWidget *view, const QWidget *ancestor);
/// The view's frame as it is seen in `ancestor`, or else in its window.
QRect convertFrameToWindow(const QWidget *view, const QWidget *ancestor = nullptr);

/// Depth first.
template <typename T>
T *descendantOrSelfWithClass(QWidget *view) {
    if (auto *match = dynamic_cast<T *>(view))
        return match;
    for (QWidget *child : view->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (T *match = descendantOrSelfWithClass<T>(child))
            return match;
    }
    return nullptr;
}

template <typename T>
T *ancestorOrSelfWithClass(QWidget *view) {
    while (view && !dynamic_cast<T *>(view))
        view = view->parentWidget();
    return dynamic_cast<T *>(view);
}

/// Hides them now and destroys them later.
void removeAllSubviews(QWidget *view);
/// Of the controllers in the window, that of the nearest view around this one; null if none.
views::ViewController *viewControllerOf(const QWidget *view);
inline views::ViewController *viewController(const QWidget *view) {
    return viewControllerOf(view);
}

/// At the screen's scale, of `rect` or of the whole view. Null for an empty one.
QImage imageFromView(QWidget *view, const std::optional<QRect> &rect = {});
/// At half scale, and never less than a pixel.
QImage imageFromViewWithLowResolution(QWidget *view, const std::optional<QRect> &rect = {});

/// No view of this client stands in for another while it animates.
inline QWidget *viewForAnimation(const QWidget *) {
    return nullptr;
}

/// Grown by `offset` at both ends of each of the directions; null for an empty frame.
QRectF expandedFrame(const QRectF &frame, double offset,
                     Qt::Orientations directions = Qt::Horizontal | Qt::Vertical);

} // namespace weibo
