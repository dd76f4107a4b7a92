#pragma once

#include "platform/picture.h"
#include "platform/views/view.h"

namespace views {

/// A picture under a square window. Dragging moves it and the wheel zooms; it always fills the
/// square.
class CropView : public View {
    Q_OBJECT

public:
    explicit CropView(const QImage &picture, QWidget *parent = nullptr);

    /// What is in the square, at most 640 pixels wide.
    QImage cropped() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QRectF square() const;
    void select(const QPointF &center, double side);

    QImage m_picture;
    /// The part of the picture that is in the square, in its pixels.
    QRectF m_selection;
    QPointF m_dragStart;
    class PanRecognizer *m_pan;
};

} // namespace views
