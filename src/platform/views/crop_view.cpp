#include "platform/views/crop_view.h"

#include "platform/views/gesture.h"

#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace views {

CropView::CropView(const QImage &picture, QWidget *parent)
    : View({Qt::black}, parent), m_picture(picture), m_pan(new PanRecognizer(this, [this] {
          if (m_pan->state() == GestureState::Began) {
              m_dragStart = m_selection.center();
              Q_EMIT dragBegan();
          }
          const double pixelsPerPoint = m_selection.width() / square().width();
          select(m_dragStart - m_pan->translation() * pixelsPerPoint, m_selection.width());
      })) {
    m_picture.setDevicePixelRatio(1);
    select(QRectF(picture.rect()).center(), picture.width());
}

QImage CropView::cropped() const {
    constexpr int kWidest = 640;
    const int side = std::max(1, int(m_selection.width()));
    const QImage part = m_picture.copy(int(m_selection.x()), int(m_selection.y()), side, side);
    return side > kWidest ? part.scaledToWidth(kWidest, Qt::SmoothTransformation) : part;
}

QRectF CropView::square() const {
    const double side = std::min(width(), height());
    return {(width() - side) / 2, (height() - side) / 2, side, side};
}

void CropView::select(const QPointF &center, double side) {
    const double widest = std::min(m_picture.width(), m_picture.height());
    side = std::clamp(side, widest / deepestZoom, widest);
    m_selection = {std::clamp(center.x() - side / 2, 0.0, m_picture.width() - side),
                   std::clamp(center.y() - side / 2, 0.0, m_picture.height() - side), side, side};
    update();
}

void CropView::paintEvent(QPaintEvent *event) {
    View::paintEvent(event);
    const QRectF window = square();
    const double scale = window.width() / m_selection.width();
    QPainter painter(this);
    platform::Picture(m_picture).paint(painter, {window.topLeft() - m_selection.topLeft() * scale,
                                                 QSizeF(m_picture.size()) * scale});
    for (const QRect &outside : QRegion(rect()) - window.toRect())
        painter.fillRect(outside, QColor(0, 0, 0, 150));
    painter.setPen(Qt::white);
    painter.drawRect(window.toRect().adjusted(0, 0, -1, -1));
}

void CropView::wheelEvent(QWheelEvent *event) {
    select(m_selection.center(), m_selection.width() * std::pow(0.999, event->angleDelta().y()));
}

} // namespace views
