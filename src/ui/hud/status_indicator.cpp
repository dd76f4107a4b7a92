#include "ui/hud/status_indicator.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace ui {
namespace {

// In degrees, clockwise from three o'clock. A full ring overlaps its start, so that no seam shows.
constexpr double kTop = -90;
constexpr double kRingSweep = 365;
constexpr double kSpinnerStart = -45;
constexpr double kSpinnerSweep = 320;

QPen linePen(const QColor &color, double width) {
    return {color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin};
}

} // namespace

void StatusIndicator::start(StatusHUDStyle style, double progress, const StatusHUDLook &look) {
    m_animation.stop();
    m_style = style;
    m_spins = false;
    m_progress = progress;
    m_look = look;
    setPhase(0);
    animateUI();
}

void StatusIndicator::animateUI() {
    switch (m_style) {
    case StatusHUDStyle::Error:
        return setupErrorUI();
    case StatusHUDStyle::Success:
        return setupSuccessUI();
    case StatusHUDStyle::Progress:
        return m_progress == kIndeterminateProgress ? setupInfiniteCircle() : setupProgressCircle();
    default:
        return;
    }
}

void StatusIndicator::setupInfiniteCircle() {
    m_animation.stop();
    m_style = StatusHUDStyle::Progress;
    m_spins = true;
    setPhase(0);
    animateCircleWithInfiniteLoop();
}

void StatusIndicator::setupProgressCircle() {
    cancelCircleAnimation();
    m_style = StatusHUDStyle::Progress;
    if (m_progress != kIndeterminateProgress)
        m_progress = std::clamp(m_progress, 0.0, 1.0);
    setPhase(m_progress == kIndeterminateProgress ? 0 : m_progress);
}

void StatusIndicator::setupSuccessUI() {
    m_animation.stop();
    m_style = StatusHUDStyle::Success;
    m_spins = false;
    animateSuccess();
}

void StatusIndicator::setupErrorUI() {
    m_animation.stop();
    m_style = StatusHUDStyle::Error;
    m_spins = false;
    setPhase(0);
    animateError();
}

void StatusIndicator::animateCircleWithInfiniteLoop() {
    m_animation.stop();
    m_animation = views::animateForever(this, [this](double turns) { setPhase(turns); });
}

void StatusIndicator::animateSuccess() {
    m_animation.stop();
    m_animation = views::animate(this, {.duration = 0.5, .curve = QEasingCurve::InSine},
                                 [this](double drawn) { setPhase(drawn); });
}

void StatusIndicator::cancelCircleAnimation() {
    m_animation.stop();
    m_spins = false;
    if (m_style == StatusHUDStyle::Progress)
        m_style = StatusHUDStyle::Hidden;
    update();
}

void StatusIndicator::updateProgress(double progress, bool animated) {
    if (m_style != StatusHUDStyle::Progress || m_spins)
        return;
    const double to = std::clamp(progress, 0.0, 1.0);
    moveRing(std::exchange(m_progress, to), to, animated);
}

void StatusIndicator::moveRing(double from, double to, bool animated) {
    m_animation.stop();
    m_animation =
        views::animate(this, {.duration = animated ? 0.25 : 0},
                       [=, this](double progress) { setPhase(std::lerp(from, to, progress)); });
}

void StatusIndicator::setPhase(double phase) {
    m_phase = phase;
    update();
}

void StatusIndicator::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor &fill = m_look.circleFillBackgroundColor;
    const QColor &line = m_look.circleStrokeForegroundColor;
    if (m_spins) {
        paintCircle(painter, line, fill, kSpinnerStart + 360 * std::fmod(m_phase, 1),
                    kSpinnerSweep);
    } else if (m_style == StatusHUDStyle::Progress) {
        paintCircle(painter, m_look.circleStrokeBackgroundColor, fill, kTop, kRingSweep);
        paintCircle(painter, line, Qt::transparent, kTop, kRingSweep * m_phase);
    } else if (m_style == StatusHUDStyle::Success) {
        paintCircle(painter, m_look.successColor, fill, kTop, kRingSweep);
        paintCheckMark(painter);
    } else if (m_style == StatusHUDStyle::Error) {
        paintCircle(painter, m_look.errorColor, fill, kTop, kRingSweep);
        paintCross(painter);
    }
}

void StatusIndicator::paintCircle(QPainter &painter, const QColor &stroke, const QColor &fill,
                                  double from, double sweep) const {
    const double inset = m_look.lineWidth;
    const QRectF circle = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath arc;
    arc.arcMoveTo(circle, -from);
    arc.arcTo(circle, -from, -std::min(sweep, 360.0));
    painter.setPen(linePen(stroke, m_look.lineWidth));
    painter.setBrush(fill);
    painter.drawPath(arc);
}

void StatusIndicator::paintCheckMark(QPainter &painter) const {
    const QLineF down(pointAt(0.28, 0.53), pointAt(0.42, 0.66));
    const QLineF up(down.p2(), pointAt(0.72, 0.36));
    const double drawn = m_phase * (down.length() + up.length());
    QPolygonF mark = {down.p1(), down.pointAt(std::min(drawn / down.length(), 1.0))};
    if (drawn > down.length())
        mark.append(up.pointAt((drawn - down.length()) / up.length()));
    if (drawn > 0)
        painter.drawPolyline(mark);
}

void StatusIndicator::paintCross(QPainter &painter) const {
    painter.drawLine(pointAt(0.72, 0.27), pointAt(0.27, 0.72));
    painter.drawLine(pointAt(0.27, 0.27), pointAt(0.72, 0.72));
}

} // namespace ui
