#pragma once

#include "platform/views/view_controller.h"

/// Appearance calls for a child that may be absent.
namespace ui::appearance {

inline void begin(views::ViewController *child, bool appearing, bool animated) {
    if (child)
        child->beginAppearanceTransition(appearing, animated);
}

inline void end(views::ViewController *child) {
    if (child)
        child->endAppearanceTransition();
}

/// A whole transition, without animation.
inline void change(views::ViewController *child, bool appearing) {
    begin(child, appearing, false);
    end(child);
}

} // namespace ui::appearance
