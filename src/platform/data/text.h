#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

/// Reading and cutting text that comes from outside. Nothing here follows the user's locale.
namespace platform {

/// The number that the text starts with, after any blanks: "12abc" is 12, "abc" is 0. Saturates.
qint64 integerValue(const QString &text);
/// Likewise with a fraction and an exponent: "9.3.1" is 9.3.
double doubleValue(const QString &text);

/// A number or a boolean as it is, a text as above, and anything else as 0.
qint64 integerOf(const QVariant &value);
double doubleOf(const QVariant &value);
/// A non-zero number, or a text that starts with one or with one of "YyTt".
bool boolOf(const QVariant &value);

/// Whether the value is an integer, a floating-point number or a boolean.
bool isNumber(const QVariant &value);

/// The value if it is exactly a `T`; nothing for an absent value or one of another type.
template <typename T>
std::optional<T> valueAs(const QVariant &value) {
    if (value.metaType() != QMetaType::fromType<T>())
        return std::nullopt;
    return value.value<T>();
}

/// A text as it is and a number in decimal; nothing for anything else.
std::optional<QString> textOf(const QVariant &value);

/// Stores `value` under `key`, and leaves the key out when there is none.
template <typename T>
void insertIfPresent(QVariantMap &map, const QString &key, const std::optional<T> &value) {
    if (value)
        map.insert(key, QVariant::fromValue(*value));
}

/// Nothing for an empty text, for peers that tell an absent value from an empty one.
inline std::optional<QString> nonEmpty(const QString &text) {
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

/// The text of well-formed UTF-8; nothing otherwise.
std::optional<QString> decodeUtf8(const QByteArray &bytes);

/// The longest start of the text whose UTF-8 form has at most `maxBytes` and ends on a whole
/// character.
QByteArray utf8Prefix(const QString &text, qsizetype maxBytes);
/// The longest start of at most `maxUnits` UTF-16 units that splits no surrogate pair.
QString utf16Prefix(const QString &text, qsizetype maxUnits);

/// One of the 64 digits of the standard alphabet; padding is none.
constexpr bool isBase64Digit(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

/// With padding and without line breaks.
QString encodeBase64(const QByteArray &bytes);
/// Ignores white space; nothing for any other character outside the alphabet.
std::optional<QByteArray> decodeBase64(const QString &text);

} // namespace platform
