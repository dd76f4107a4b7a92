#include "platform/modules/crypto.h"

#include "platform/modules/module.h"

namespace platform {

const crypto::Ciphers *ciphers() {
    static const crypto::Ciphers *const loaded = [] {
        const auto create = reinterpret_cast<crypto::CiphersFactory>(
            loadModule(crypto::kModuleName, crypto::kEntryName));
        return create ? create() : nullptr;
    }();
    return loaded;
}

} // namespace platform
