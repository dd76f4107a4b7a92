#include "ui/hud/progress_views.h"

#include "ui/system_version.h"

#include <QPainter>
#include <QPainterPath>

namespace ui {
namespace {

// Qt counts arcs in sixteenths of a degree, anticlockwise.
constexpr int kTop = 90 * 16;
constexpr int kFullTurn = -360 * 16;

QRectF inset(const QRectF &rect, double by) {
    return rect.adjusted(by, by, -by, -by);
}

QPainterPath capsule(const QRectF &rect) {
    QPainterPath path;
    path.addRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    return path;
}

} // namespace

ProgressView::ProgressView(const QSize &size, QWidget *parent) : QWidget(parent) {
    resize(size);
}

void ProgressView::setProgress(double progress) {
    m_progress = progress;
    update();
}

void RoundProgressView::setLook(const Look &look) {
    m_look = look;
    update();
}

void RoundProgressView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int sweep = progress() > 0 ? qRound(kFullTurn * std::min(progress(), 1.0)) : 0;
    if (m_look.annular) {
        const bool isFlat = systemIsAtLeast(7);
        const double line = isFlat ? 2 : 5;
        const QRectF circle = inset(rect(), line / 2);
        painter.setPen(QPen(m_look.backgroundTintColor, line));
        painter.drawEllipse(circle);
        painter.setPen(QPen(m_look.progressTintColor, line, Qt::SolidLine,
                            isFlat ? Qt::SquareCap : Qt::RoundCap));
        painter.drawArc(circle, kTop, sweep);
        return;
    }
    const QRectF circle = inset(rect(), 2);
    painter.setPen(QPen(m_look.progressTintColor, 2));
    painter.setBrush(m_look.backgroundTintColor);
    painter.drawEllipse(circle);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_look.progressTintColor);
    painter.drawPie(circle, kTop, sweep);
}

void BarProgressView::setLook(const Look &look) {
    m_look = look;
    update();
}

void BarProgressView::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_look.lineColor, 2));
    painter.setBrush(m_look.progressRemainingColor);
    painter.drawPath(capsule(inset(rect(), 2)));
    if (!(progress() > 0))
        return;

    // The least progress fills the whole left cap; from there on the bar is cut off straight.
    const QRectF inner = inset(rect(), 4);
    const double end = std::max(progress() * width(), inner.left() + inner.height() / 2);
    painter.setClipRect(QRectF(0, 0, std::min<double>(end, width()), height()));
    painter.fillPath(capsule(inner), m_look.progressColor);
}

} // namespace ui
