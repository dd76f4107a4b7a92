#include "platform/modules/desktop.h"

#include "platform/modules/module.h"

namespace platform {

desktop::LaunchEntry desktopLaunchEntry() {
    static const auto launchEntry = reinterpret_cast<desktop::LaunchEntry>(
        loadModule(desktop::kModuleName, desktop::kEntryName));
    return launchEntry;
}

} // namespace platform
