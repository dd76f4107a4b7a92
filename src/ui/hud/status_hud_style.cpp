#include "ui/hud/status_hud_style.h"

namespace ui {

void StatusHUDAppearance::applyTo(StatusHUDLook &look) const {
    const auto take = [](auto &own, const auto &wide) { own = wide.value_or(own); };
    take(look.backgroundFillColor, backgroundFillColor);
    take(look.backgroundTintColor, backgroundTintColor);
    take(look.circleStrokeForegroundColor, circleStrokeForegroundColor);
    take(look.circleStrokeBackgroundColor, circleStrokeBackgroundColor);
    take(look.circleFillBackgroundColor, circleFillBackgroundColor);
    take(look.successColor, successColor);
    take(look.errorColor, errorColor);
    take(look.statusColor, statusColor);
    take(look.statusFont, statusFont);
    if (circleSize != 0)
        look.circleSize = circleSize;
    if (lineWidth != 0)
        look.lineWidth = lineWidth;
}

} // namespace ui
