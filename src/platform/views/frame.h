#pragma once

#include <QWidget>

/// One value of a widget's frame at a time; a setter keeps the others. `QWidget` itself has the
/// getters `x`, `y`, `width` and `height`.
namespace views {

inline double centerX(const QWidget *view) {
    return view->x() + view->width() / 2.0;
}

inline double centerY(const QWidget *view) {
    return view->y() + view->height() / 2.0;
}

inline void setX(QWidget *view, double x) {
    view->move(qRound(x), view->y());
}

inline void setY(QWidget *view, double y) {
    view->move(view->x(), qRound(y));
}

inline void setWidth(QWidget *view, double width) {
    view->resize(qRound(width), view->height());
}

inline void setHeight(QWidget *view, double height) {
    view->resize(view->width(), qRound(height));
}

inline void setCenterX(QWidget *view, double x) {
    setX(view, x - view->width() / 2.0);
}

inline void setCenterY(QWidget *view, double y) {
    setY(view, y - view->height() / 2.0);
}

} // namespace views
