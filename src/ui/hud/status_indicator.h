#pragma once

#include "platform/views/animation.h"
#include "ui/hud/status_hud_style.h"

namespace ui {

/// The circle of the status HUD: a spinner, a ring, a check mark or a cross. Empty at first.
class StatusIndicator : public QWidget {
    Q_OBJECT

public:
    /// Begins afresh. `progress` counts for `StatusHUDStyle::Progress` only.
    void start(StatusHUDStyle style, double progress, const StatusHUDLook &look);
    /// Moves the ring's end between two fractions.
    void moveRing(double from, double to, bool animated);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setPhase(double phase);
    void paintCircle(QPainter &painter, const QColor &stroke, const QColor &fill, double from,
                     double sweep) const;
    void paintCheckMark(QPainter &painter) const;
    void paintCross(QPainter &painter) const;
    QPointF pointAt(double x, double y) const { return {x * width(), y * height()}; }

    StatusHUDStyle m_style = StatusHUDStyle::Hidden;
    bool m_spins = false;
    StatusHUDLook m_look;
    /// The spinner's turns, or the share of the ring or the check mark that is drawn.
    double m_phase = 0;
    views::Animation m_animation;
};

} // namespace ui
