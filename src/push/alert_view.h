#pragma once

#include "platform/views/alert.h"

namespace push {

struct PushAlertView {
    /// Takes the index of the button that was pressed; the cancel button's is 0.
    using AlertBlock = std::function<void(int buttonIndex)>;

    /// Returns the alert, which is showing and owns itself. `block` may be empty.
    static views::Alert *showWithTitle(const QString &title, const QString &message,
                                       const AlertBlock &block, const QString &cancelButtonTitle,
                                       const QStringList &otherButtonTitles = {});
};

} // namespace push
