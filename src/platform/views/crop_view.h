#pragma once

#include "platform/pictures/picture.h"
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
    /// The part of the picture that is in the square, in its pixels.
    const QRectF &selection() const { return m_selection; }

    /// How many times the picture may be enlarged from where it just fills the square.
    double deepestZoom = 6;

Q_SIGNALS:
    void dragBegan();

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    QRectF square() const;
    void select(const QPointF &center, double side);

    QImage m_picture;
    QRectF m_selection;
    QPointF m_dragStart;
    class PanRecognizer *m_pan;
};

} // namespace views
