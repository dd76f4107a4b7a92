#pragma once

#include "platform/secrets/secret_service.h"

#include <memory>

namespace platform {

/// A new connection to the Secret Service, through the secrets module, which is loaded on first
/// use and kept; null when the module or the service cannot be reached. Any thread.
std::unique_ptr<secrets::Service> openSecretService();

} // namespace platform
