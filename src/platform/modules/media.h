#pragma once

#include "platform/media/devices.h"

namespace platform {

/// Loads the media module on first use; null when that fails. Main thread.
media::Devices *mediaDevices();

/// For tests: stands in for the real devices until called with null. It is not owned.
void setMediaDevices(media::Devices *devices);

} // namespace platform
