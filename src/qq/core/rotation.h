#pragma once

#include "platform/device.h"

#include <functional>

namespace qq {

/// Which ways up a web page may be shown. A question without an answer allows everything.
struct RotationAnswers {
    std::function<bool()> shouldAutorotate;
    std::function<bool(platform::Orientation)> shouldAutorotateToInterfaceOrientation;
    /// A mask with the bit `1 << orientation` for each that is allowed.
    std::function<int()> supportedInterfaceOrientations;

    bool allows(platform::Orientation orientation) const {
        return (!shouldAutorotate || shouldAutorotate()) &&
               (!shouldAutorotateToInterfaceOrientation ||
                shouldAutorotateToInterfaceOrientation(orientation)) &&
               (!supportedInterfaceOrientations ||
                supportedInterfaceOrientations() & 1 << int(orientation));
    }
};

} // namespace qq
