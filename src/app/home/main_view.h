#pragma once

#include "app/home/home_buttons.h"

namespace app {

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
    views::ImageView *huanView;
    views::ImageView *circleView;
    DIYButton *open;
    ImageLabelButton *help;
    ImageLabelButton *share;
    ImageLabelButton *forum;
    ImageLabelButton *feedback;
};

} // namespace app
