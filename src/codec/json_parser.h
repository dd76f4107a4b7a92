#pragma once

#include "codec/json_base.h"

#include <array>
#include <optional>
#include <string>

namespace codec {

/// Reads JSON, and says in its error trace why it could not. Objects become `QVariantMap`, arrays
/// `QVariantList`, numbers what `decimalNumber` makes of them, and null a `QVariant` that holds
/// `nullptr`. The comma between two elements may be left out, and a NUL ends the text.
class JsonParser : public JsonBase {
public:
    /// An object or an array.
    std::optional<QVariant> objectWithString(const std::optional<QString> &text);
    /// Any value.
    std::optional<QVariant> fragmentWithString(const std::optional<QString> &text);

private:
    bool scanValue(QVariant &value);
    bool scanWord(std::u16string_view word);
    bool scanRestOfArray(QVariant &value);
    bool scanRestOfDictionary(QVariant &value);
    bool scanKey(QString &key);
    bool scanRestOfString(QString &text);
    bool scanEscape();
    bool scanUnicodeChar();
    bool scanHexQuad(char16_t &unit);
    bool scanNumber(QVariant &value);

    // These run for nearly every character, so they are inlined into the scanners.
    void skipWhitespace() {
        while (*m_position == ' ' || (*m_position >= '\t' && *m_position <= '\r'))
            ++m_position;
    }
    bool skipDigits();
    bool skip(char16_t character) {
        if (*m_position != character)
            return false;
        ++m_position;
        return true;
    }
    /// Skips the comma after an element, if there is one; whether `closer` comes right after it.
    bool commaTrails(char16_t closer);

    const char16_t *m_position = nullptr;
    /// A string with escapes grows here, so that its own copy is allocated once.
    std::u16string m_unescaped;
    /// The objects of an array mostly repeat their keys, which can then share one copy.
    std::array<QString, 64> m_recentKeys;
};

/// `objectWithString` of a new parser. A failure is logged with its trace.
std::optional<QVariant> JSONValue(const std::optional<QString> &text);

} // namespace codec
