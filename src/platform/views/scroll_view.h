#pragma once

#include "platform/clock.h"
#include "platform/views/animation.h"
#include "platform/views/view.h"

namespace views {

class PanRecognizer;

/// A window onto content that is larger than it, moved by dragging and by the wheel.
class ScrollView : public View {
    Q_OBJECT

public:
    explicit ScrollView(QWidget *parent = nullptr);

    /// The parent of what scrolls. It clips, so what lies outside the content, such as a strip
    /// above it, is a child of the scroll view itself and follows `scrolled`.
    QWidget *content() const { return m_content; }
    QSizeF contentSize() const { return m_contentSize; }
    void setContentSize(const QSizeF &size);

    /// The point of the content that is at the top left. It is beyond the ends while over-scrolled.
    QPointF contentOffset() const { return m_offset; }
    void setContentOffset(const QPointF &offset, bool animated = false);
    /// The nearest offset at which the content can rest.
    QPointF restingOffset(const QPointF &offset) const;

    /// Room around the content into which it can scroll and rest.
    QMarginsF contentInset() const { return m_inset; }
    void setContentInset(const QMarginsF &inset);

    bool isDragging() const { return m_dragging; }
    void setScrollEnabled(bool enabled);

    /// Rests only at multiples of its own size, and at the end.
    bool pagingEnabled = false;
    /// Can be pulled past its ends.
    bool bounces = true;
    /// Can be pulled even when the content fits.
    bool alwaysBouncesVertically = false;
    bool showsScrollIndicator = true;

Q_SIGNALS:
    void scrolled();
    void dragBegan();
    /// Before the content moves on to its rest, so that a receiver can still change the inset.
    void dragEnded();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    /// The offsets at which the content can rest; either side may be zero.
    QRectF range() const;
    Qt::Orientations directions() const;
    void place(const QPointF &offset);
    void glideTo(const QPointF &offset, double duration);
    void comeToRest();
    void pan();
    QPointF pageNear(const QPointF &from, const QPointF &steps) const;
    void flashIndicator();

    QWidget *m_content;
    View *m_indicator;
    PanRecognizer *m_pan;
    QSizeF m_contentSize = {0, 0};
    QPointF m_offset;
    QMarginsF m_inset;
    QPointF m_dragStart;
    bool m_dragging = false;
    Animation m_glide;
    QPointF m_glideTarget;
    platform::Timer m_indicatorTimer;
};

} // namespace views
