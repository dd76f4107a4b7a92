#include "platform/modules/secrets.h"

#include "platform/modules/module.h"

namespace platform {

std::unique_ptr<secrets::Service> openSecretService() {
    static const auto open = reinterpret_cast<secrets::ServiceFactory>(
        loadModule(secrets::kModuleName, secrets::kEntryName));
    return std::unique_ptr<secrets::Service>(open ? open() : nullptr);
}

} // namespace platform
