#pragma once

#include "platform/error.h"
#include "weibo/json/value.h"

#include <QFlags>

#include <functional>

namespace weibo {

enum class WBJsonSerializeOption : uint {
    /// Line breaks, two spaces for each level, and sorted keys.
    Pretty = 1,
    /// Everything beyond ASCII is written as escapes.
    EscapeUnicode = 2,
    EscapeSlash = 16
};
Q_DECLARE_FLAGS(WBJsonSerializeOptions, WBJsonSerializeOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(WBJsonSerializeOptions)

enum class WBJsonEncodeOption : uint {
    /// The top level must be an array or a dictionary.
    CollectionObj = 8,
    /// The top level must be a string.
    StringObj = 16,
    /// A top-level string is written without its quotes.
    StringObjTrimQuotes = 32
};
Q_DECLARE_FLAGS(WBJsonEncodeOptions, WBJsonEncodeOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(WBJsonEncodeOptions)

/// Gives what is written in place of a value that JSON has no form for; nothing fails the encoding.
using WBJsonFormatter = std::function<std::optional<WBJsonValue>(const QVariant &unsupported)>;

namespace WBJsonSerializer {

/// The UTF-8 text of the tree, which must not change meanwhile. Doubles have 17 significant digits
/// and must be finite. Any thread.
platform::Result<QByteArray> serializeObject(const WBJsonValue &object,
                                             WBJsonSerializeOptions options = {},
                                             WBJsonEncodeOptions encodeOptions = {},
                                             const WBJsonFormatter &formatter = {});

} // namespace WBJsonSerializer
} // namespace weibo
