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

    // The steps of a start, each in the look and with the progress last given. Each set-up step
    // replaces what was drawn before it.
    /// What the style calls for: a spinner or a ring, a check mark or a cross; nothing when hidden.
    void animateUI();
    /// A spinner that turns.
    void setupInfiniteCircle();
    /// A ring over its track, showing the progress at once.
    void setupProgressCircle();
    /// A circle and a check mark that draws itself.
    void setupSuccessUI();
    /// A circle and a cross, whole at once.
    void setupErrorUI();
    /// Turns what is drawn once a second, until something else begins.
    void animateCircleWithInfiniteLoop();
    /// Draws the check mark from its first point to its last in half a second.
    void animateSuccess();
    /// The cross has no motion of its own.
    void animateError() {}
    /// Stops what moves, and draws no spinner or ring.
    void cancelCircleAnimation();
    /// Moves the ring to `progress`, held between 0 and 1. Only a ring heeds it.
    void updateProgress(double progress, bool animated);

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
    double m_progress = 0;
    /// The spinner's turns, or the share of the ring or the check mark that is drawn.
    double m_phase = 0;
    views::Animation m_animation;
};

} // namespace ui
