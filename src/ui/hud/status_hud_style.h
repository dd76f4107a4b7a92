#pragma once

#include "platform/views/view.h"

#include <limits>
#include <optional>

namespace ui {

enum class StatusHUDStyle { Hidden = 0, Progress = 1, Success = 2, Error = 3 };

/// Any other value gives no picture and no colour.
enum class StatusHUDBackground { Blurred = 0, Solid = 1 };

/// The progress that shows a spinner instead of a ring.
inline constexpr double kIndeterminateProgress = std::numeric_limits<double>::max();

struct StatusHUDLook {
    QColor backgroundFillColor = QColor::fromRgbF(1, 1, 1, 0.85F);
    /// Laid over the blurred screen, unless it is transparent.
    QColor backgroundTintColor = Qt::white;
    QColor circleStrokeForegroundColor = views::kDarkGrayColor;
    QColor circleStrokeBackgroundColor = QColor(85, 85, 85, 77);
    QColor circleFillBackgroundColor = Qt::transparent;
    QColor successColor = views::kDarkGrayColor;
    QColor errorColor = views::kDarkGrayColor;
    QColor statusColor = views::kDarkGrayColor;
    QFont statusFont = views::font(17);
    /// While it is 0, the next show fixes it: at 90 for the full screen, and otherwise at 75.
    double circleSize = 0;
    double lineWidth = 2;
};

/// Class-wide values. One that is set (for a number: not 0) overwrites the HUD's own.
struct StatusHUDAppearance {
    std::optional<QColor> backgroundFillColor;
    std::optional<QColor> backgroundTintColor;
    std::optional<QColor> circleStrokeForegroundColor;
    std::optional<QColor> circleStrokeBackgroundColor;
    std::optional<QColor> circleFillBackgroundColor;
    std::optional<QColor> successColor;
    std::optional<QColor> errorColor;
    std::optional<QColor> statusColor;
    std::optional<QFont> statusFont;
    double circleSize = 0;
    double lineWidth = 0;

    void applyTo(StatusHUDLook &look) const;
};

} // namespace ui
