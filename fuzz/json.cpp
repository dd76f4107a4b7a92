#include "codec/json_parser.h"
#include "codec/json_writer.h"
#include "fuzz/harness.h"

void fuzz::run(const QByteArray &input) {
    const auto value = codec::JsonParser().fragmentWithString(QString::fromUtf8(input));
    if (const auto text = value ? codec::JsonWriter().stringWithFragment(*value) : std::nullopt)
        require(codec::JsonParser().fragmentWithString(*text).has_value(),
                "what was written can be read");
}
