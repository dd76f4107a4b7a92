#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace codec {

/// Bytes as text in an alphabet of 2, 4, 8, 16, 32, 64 or 128 characters. A value; once it is
/// configured, several threads may use it.
class StringEncoding {
public:
    /// Nothing for an alphabet of another size, or one that is not ASCII or repeats a character.
    static std::optional<StringEncoding> stringEncodingWithString(const QString &alphabet);

    static StringEncoding binaryStringEncoding();
    /// Writes upper case and reads both.
    static StringEncoding hexStringEncoding();
    static StringEncoding rfc4648Base32StringEncoding();
    static StringEncoding rfc4648Base32HexStringEncoding();
    static StringEncoding crockfordBase32StringEncoding();
    static StringEncoding rfc4648Base64StringEncoding();
    static StringEncoding rfc4648Base64WebsafeStringEncoding();

    /// Each character that has no meaning yet takes that of the last one before it that has:
    /// "AaBb" reads "a" as "A" and "b" as "B".
    void addDecodeSynonyms(std::string_view synonyms);
    /// Decoding skips these. None of them may have a meaning already.
    void ignoreCharacters(std::string_view characters);

    bool doPad() const { return m_doPad; }
    void setDoPad(bool doPad) { m_doPad = doPad; }
    void setPaddingChar(char character);

    QString encode(const QByteArray &data) const;
    /// Encodes the text's UTF-8 bytes.
    QString encodeString(const QString &text) const;

    /// Padding is optional. Nothing for an unknown character, for data after the padding, and when
    /// the bits left over are not all zero.
    std::optional<QByteArray> decode(const QString &text) const;
    /// Also nothing when the bytes are not UTF-8.
    std::optional<QString> stringByDecoding(const QString &text) const;

    QString description() const;

protected:
    /// Decoding skips this character from now on, whatever it meant.
    void markIgnored(char character);

private:
    explicit StringEncoding(const QByteArray &alphabet);

    static StringEncoding padded(const QByteArray &alphabet);

    QByteArray m_alphabet;
    /// By byte: its value, or one of three negative marks.
    std::array<int, 256> m_meanings;
    int m_bitsPerCharacter;
    bool m_doPad = false;
    char m_paddingChar = 0;
};

} // namespace codec
