#pragma once

#include "platform/views/label.h"

#include <optional>

namespace ui {

/// Refinements of a label's text. A keyword or an underlined string counts where it first occurs,
/// and not at all if it does not.
struct LabelTextStyle {
    /// Only whole points count.
    double characterSpace = 0;
    double lineSpace = 0;
    QString keywords = {};
    std::optional<QFont> keywordsFont = {};
    std::optional<QColor> keywordsColor = {};
    QString underlineStr = {};
    std::optional<QColor> underlineColor = {};
};

/// Gives `label`'s present text the `style`, and returns the size that it then needs.
QSizeF getLableRectWithMaxWidth(views::Label *label, const LabelTextStyle &style, double maxWidth);

} // namespace ui
