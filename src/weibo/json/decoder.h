#pragma once

#include "platform/error.h"
#include "weibo/json/token_cache.h"
#include "weibo/json/value.h"

#include <QByteArrayView>
#include <QFlags>

namespace weibo {

/// In a decoding error's user information: the byte offset, and the line, counted from 1.
inline const QString kJsonAtIndexKey = QStringLiteral("WBJsonAtIndexKey");
inline const QString kJsonLineNumberKey = QStringLiteral("WBJsonLineNumberKey");

enum class WBJsonParseOption : uint {
    /// Line and block comments count as white space.
    AllowComments = 1,
    /// U+0085, U+2028 and U+2029 count as line breaks.
    UnicodeLineBreaks = 2,
    /// In strings, bad UTF-8 and escapes of invalid characters become U+FFFD.
    ReplaceInvalidUnicode = 4,
    /// Whatever follows the top-level value is ignored.
    AllowTrailingText = 8
};
Q_DECLARE_FLAGS(WBJsonParseOptions, WBJsonParseOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(WBJsonParseOptions)

/// Reads UTF-8 JSON, more strictly than RFC 8259: the top level is an array or an object, and
/// strings hold no U+0000, noncharacter or lone surrogate. Integers are exact to 64 bits, signed or
/// unsigned, and a number beyond its type is an error. Only the first error is reported.
///
/// Between documents a decoder keeps only its options and its cache of strings and numbers, so
/// that one decoder used for several documents shares their keys and values. One thread at a time.
/// A decoder that was moved from throws `std::logic_error` when asked to decode.
class WBJSONDecoder {
public:
    /// Throws `std::invalid_argument` for a bit that is no option.
    explicit WBJSONDecoder(WBJsonParseOptions options = {});

    /// Every container of the result is immutable.
    platform::Result<WBJsonValue> objectWithData(QByteArrayView data);
    /// Every container of the result is mutable.
    platform::Result<WBJsonValue> mutableObjectWithData(QByteArrayView data);

    /// The same for `length` bytes at `string`, for callers that hold a pointer. Throws
    /// `std::invalid_argument` for a null one.
    platform::Result<WBJsonValue> objectWithUTF8String(const char *string, qsizetype length) {
        return objectWithData(viewOf(string, length));
    }
    platform::Result<WBJsonValue> mutableObjectWithUTF8String(const char *string,
                                                              qsizetype length) {
        return mutableObjectWithData(viewOf(string, length));
    }
    /// Other names of `objectWithUTF8String` and `objectWithData`.
    platform::Result<WBJsonValue> parseUTF8String(const char *string, qsizetype length) {
        return objectWithUTF8String(string, length);
    }
    platform::Result<WBJsonValue> parseJSONData(QByteArrayView data) {
        return objectWithData(data);
    }

    /// What a fresh decoder would give for the one document, without making one: for callers that
    /// decode a single document each time.
    static platform::Result<WBJsonValue> decodeOnce(QByteArrayView data,
                                                    WBJsonParseOptions options = {},
                                                    Mutability mutability = Mutability::Immutable);

    /// Forgets every cached string and number.
    void clearCache();

private:
    static QByteArrayView viewOf(const char *string, qsizetype length) {
        if (!string)
            throw std::invalid_argument("The string argument is NULL.");
        return {string, length};
    }
    WBJsonTokenCache &cache();

    WBJsonParseOptions m_options;
    std::unique_ptr<WBJsonTokenCache> m_cache = std::make_unique<WBJsonTokenCache>();
};

} // namespace weibo
