#pragma once

#include "platform/desktop/launcher.h"

namespace platform {

/// Loads the desktop module on first use, and keeps it; null when that fails. Main thread.
desktop::LaunchEntry desktopLaunchEntry();

} // namespace platform
