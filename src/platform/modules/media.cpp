#include "platform/modules/media.h"

#include "platform/modules/module.h"

namespace platform {
namespace {

media::Devices *g_standIn = nullptr;

} // namespace

media::Devices *mediaDevices() {
    if (g_standIn)
        return g_standIn;
    static media::Devices *devices = [] {
        const auto create = reinterpret_cast<media::DevicesFactory>(
            loadModule(media::kModuleName, media::kEntryName));
        return create ? create() : nullptr;
    }();
    return devices;
}

void setMediaDevices(media::Devices *devices) {
    g_standIn = devices;
}

} // namespace platform
