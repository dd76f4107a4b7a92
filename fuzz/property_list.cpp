#include "platform/storage/property_list.h"
#include "fuzz/harness.h"

void fuzz::run(const QByteArray &input) {
    const auto value = platform::parsePropertyList(input);
    if (const auto bytes = value ? platform::serializePropertyList(*value) : std::nullopt)
        require(platform::parsePropertyList(*bytes).has_value(), "what was written can be read");
}
