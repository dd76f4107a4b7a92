#include "webimage/views/annotation_view.h"

#include <QPainter>

namespace webimage {

void AnnotationView::setPicture(const platform::Picture &picture) {
    m_picture = picture;
    resize(picture.size().toSize());
    update();
}

void AnnotationView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    m_picture.paint(painter, rect());
}

} // namespace webimage
