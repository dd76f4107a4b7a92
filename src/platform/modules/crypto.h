#pragma once

#include "platform/crypto/ciphers.h"

namespace platform {

/// Loads the cipher module on first use, and keeps it; null when that fails. Any thread.
const crypto::Ciphers *ciphers();

} // namespace platform
