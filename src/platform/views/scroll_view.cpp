#include "platform/views/scroll_view.h"

#include "platform/views/gesture.h"

#include <QWheelEvent>

#include <cmath>

namespace views {
namespace {

// A flick carries the content as far as its speed would in this time.
constexpr double kCoastSeconds = 0.35;
constexpr double kPageFlickSpeed = 300;
constexpr double kPointsPerWheelUnit = 0.6;

/// How far the content follows a finger that is `excess` past the end: ever less, up to `size`.
double resisted(double excess, double size) {
    return excess * size / (size + 2 * std::abs(excess)) * 0.8;
}

double sign(double value, double threshold) {
    return std::abs(value) <= threshold ? 0 : std::copysign(1.0, value);
}

} // namespace

ScrollView::ScrollView(QWidget *parent)
    : View({}, parent), m_content(new QWidget(this)),
      m_indicator(new View({QColor(0, 0, 0, 90), 1.5}, this)),
      m_pan(new PanRecognizer(this, [this] { pan(); })) {
    setInteractive(m_indicator, false);
    m_indicator->hide();
    m_pan->shouldReceiveTouch = [this] {
        m_pan->directions = directions();
        return true;
    };
}

void ScrollView::setContentSize(const QSizeF &size) {
    m_contentSize = size;
    m_content->resize(int(std::ceil(size.width())), int(std::ceil(size.height())));
    comeToRest();
}

void ScrollView::setContentOffset(const QPointF &offset, bool animated) {
    m_glide.stop();
    if (animated)
        glideTo(offset, 0.3);
    else
        place(offset);
}

void ScrollView::setContentInset(const QMarginsF &inset) {
    m_inset = inset;
    if (!m_dragging && restingOffset(m_offset) != m_offset)
        glideTo(restingOffset(m_offset), 0.3);
}

void ScrollView::setScrollEnabled(bool enabled) {
    m_pan->setEnabled(enabled);
}

QRectF ScrollView::range() const {
    const QSizeF spare = m_contentSize.grownBy(m_inset) - size();
    return {{-m_inset.left(), -m_inset.top()}, spare.expandedTo({0, 0})};
}

Qt::Orientations ScrollView::directions() const {
    Qt::Orientations directions;
    directions.setFlag(Qt::Horizontal, range().width() >= 1);
    directions.setFlag(Qt::Vertical, range().height() >= 1 || (bounces && alwaysBouncesVertically));
    return directions;
}

QPointF ScrollView::restingOffset(const QPointF &offset) const {
    const QRectF limits = range();
    return {std::clamp(offset.x(), limits.left(), limits.right()),
            std::clamp(offset.y(), limits.top(), limits.bottom())};
}

void ScrollView::place(const QPointF &offset) {
    if (offset == m_offset)
        return;
    m_offset = offset;
    m_content->move(-offset.toPoint());
    Q_EMIT scrolled();
}

void ScrollView::glideTo(const QPointF &offset, double duration) {
    m_glide.stop();
    m_glideTarget = offset;
    m_glide = animate(this, {.duration = duration, .curve = QEasingCurve::OutCubic},
                      [this, from = m_offset, offset](double progress) {
                          place(interpolate(from, offset, progress));
                          flashIndicator();
                      });
}

void ScrollView::comeToRest() {
    if (m_dragging)
        return;
    if (!m_glide.isRunning())
        place(restingOffset(m_offset));
    else if (restingOffset(m_glideTarget) != m_glideTarget)
        glideTo(restingOffset(m_glideTarget), 0.3);
}

QPointF ScrollView::pageNear(const QPointF &from, const QPointF &steps) const {
    const auto page = [](double position, double step, double size) {
        const double pages = position / std::max(size, 1.0);
        if (step == 0)
            return std::round(pages) * size;
        return (step > 0 ? std::floor(pages + 1e-6) + 1 : std::ceil(pages - 1e-6) - 1) * size;
    };
    // The last page may be a short one, which rounding alone could never stay on.
    const QPointF near =
        restingOffset({page(from.x(), steps.x(), width()), page(from.y(), steps.y(), height())});
    const QPointF end = range().bottomRight();
    const bool endIsNearer = (end - from).manhattanLength() < (near - from).manhattanLength();
    return steps.isNull() && endIsNearer ? end : near;
}

void ScrollView::pan() {
    const auto alongAxes = [this](QPointF point) {
        return QPointF(m_pan->directions.testFlag(Qt::Horizontal) ? point.x() : 0,
                       m_pan->directions.testFlag(Qt::Vertical) ? point.y() : 0);
    };
    const GestureState state = m_pan->state();
    if (state == GestureState::Began) {
        m_glide.stop();
        m_dragStart = m_offset;
        m_dragging = true;
        Q_EMIT dragBegan();
    }
    if (state == GestureState::Began || state == GestureState::Changed) {
        const QPointF wanted = m_dragStart - alongAxes(m_pan->translation());
        const QPointF inside = restingOffset(wanted);
        const QPointF excess = bounces ? wanted - inside : QPointF();
        place(inside + QPointF(resisted(excess.x(), width()), resisted(excess.y(), height())));
        return flashIndicator();
    }

    m_dragging = false;
    Q_EMIT dragEnded();
    const QPointF velocity = -alongAxes(m_pan->velocity());
    if (pagingEnabled) {
        const QPointF steps(sign(velocity.x(), kPageFlickSpeed),
                            sign(velocity.y(), kPageFlickSpeed));
        glideTo(pageNear(m_offset, steps), 0.35);
    } else if (restingOffset(m_offset) != m_offset) {
        glideTo(restingOffset(m_offset), 0.35);
    } else if (!velocity.isNull()) {
        glideTo(restingOffset(m_offset + velocity * kCoastSeconds), 3 * kCoastSeconds);
    }
}

void ScrollView::wheelEvent(QWheelEvent *event) {
    const QPointF delta = event->pixelDelta().isNull()
                              ? QPointF(event->angleDelta()) * kPointsPerWheelUnit
                              : QPointF(event->pixelDelta());
    const Qt::Orientation direction =
        qAbs(delta.x()) > qAbs(delta.y()) ? Qt::Horizontal : Qt::Vertical;
    if (!m_pan->isEnabled() || m_dragging || !directions().testFlag(direction))
        return event->ignore();
    if (!pagingEnabled)
        glideTo(restingOffset((m_glide.isRunning() ? m_glideTarget : m_offset) - delta), 0.12);
    else if (!m_glide.isRunning())
        glideTo(pageNear(m_offset, {sign(-delta.x(), 0), sign(-delta.y(), 0)}), 0.45);
}

void ScrollView::resizeEvent(QResizeEvent *event) {
    View::resizeEvent(event);
    comeToRest();
}

void ScrollView::flashIndicator() {
    constexpr double kShortest = 30;
    const QRectF limits = range();
    if (!showsScrollIndicator || limits.height() < 1)
        return;
    const double track = height() - 6;
    const double length = std::max(kShortest, track * height() / (height() + limits.height()));
    const double fraction = (restingOffset(m_offset).y() - limits.top()) / limits.height();
    setFrame(m_indicator, {width() - 6.0, 3 + (track - length) * fraction, 3, length});
    m_indicator->show();
    m_indicator->raise();
    m_indicatorTimer.start(0.6, [this] { m_indicator->hide(); });
}

} // namespace views
