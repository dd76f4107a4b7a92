#pragma once

#include "platform/clock.h"
#include "platform/views/alert.h"

namespace app {

/// Calls `close` with the confirmation a second after it was shown, unless it has gone by then.
inline void closeSoon(views::Alert *confirmation, void (*close)(views::Alert *)) {
    platform::callAfter(1, confirmation, [confirmation, close] { close(confirmation); });
}

} // namespace app
