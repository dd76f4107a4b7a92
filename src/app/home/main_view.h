#pragma once

#include "app/home/home_buttons.h"

namespace app {

/// A round picture that grows, turns and fades about the middle of its widget. It runs all day, so
/// it paints itself directly, which is cheaper than `views::setTransform`.
class MovingPicture : public QWidget {
public:
    MovingPicture(const QString &picture, double diameter);

    void setPose(double scale, double degrees, double opacity);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF area(double scale) const;

    const platform::Picture m_picture;
    const double m_diameter;
    double m_scale = 1;
    double m_degrees = 0;
    double m_opacity = 1;
};

/// The main screen's whole picture. Its controller fills it in and wires it up.
class MainView : public views::View {
public:
    MainView();

    /// The ring pulses outwards and the circle turns, for as long as they can be seen.
    void startAnimations();

    views::ImageView *bgView;
    views::Button *menu;
    views::Label *name;
    views::ImageView *logoView;
    views::Label *figureLabel;
    views::Label *timeLabel;
    MovingPicture *huanView;
    MovingPicture *circleView;
    DIYButton *open;
    ImageLabelButton *help;
    ImageLabelButton *share;
    ImageLabelButton *forum;
    ImageLabelButton *feedback;
};

} // namespace app
