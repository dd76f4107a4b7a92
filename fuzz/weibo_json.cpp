#include "fuzz/harness.h"
#include "weibo/json/codec.h"

void fuzz::run(const QByteArray &input) {
    // The first byte chooses among the four options.
    const auto options = weibo::WBJsonParseOptions::fromInt(input.isEmpty() ? 0 : input[0] & 0xF);
    const auto value = weibo::mutableObjectFromJSONData(input.mid(1), options);
    if (!value)
        return;
    value->toVariant();
    std::ignore = weibo::JSONData(*value);
}
