#pragma once

#include "platform/data/text.h"
#include "platform/device.h"

namespace ui {

/// Some components take the look of the system version that the device reports.
inline bool systemIsAtLeast(int majorVersion) {
    return platform::integerValue(platform::systemVersion()) >= majorVersion;
}

} // namespace ui
