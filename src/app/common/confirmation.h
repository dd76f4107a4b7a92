#pragma once

#include "platform/clock.h"
#include "platform/views/alert.h"

namespace app {

/// Lets a confirmation close itself a second after it was shown.
inline void closeSoon(views::Alert *confirmation) {
    platform::callAfter(1, confirmation, [confirmation] { confirmation->dismiss(); });
}

} // namespace app
