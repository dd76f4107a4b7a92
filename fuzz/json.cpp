#include "codec/json_parser.h"
#include "codec/json_writer.h"
#include "fuzz/harness.h"

void fuzz::run(const QByteArray &input) {
    const auto value = codec::JsonParser().fragmentWithString(QString::fromUtf8(input));
    // Read as bytes, each string from its own, the input gives what its text gives.
    require(codec::JsonParser().fragmentWithUtf8(input) == value, "the bytes read as their text");
    if (const auto text = value ? codec::JsonWriter().stringWithFragment(*value) : std::nullopt)
        require(codec::JsonParser().fragmentWithString(*text).has_value(),
                "what was written can be read");
}
