#include "codec/string_encoding.h"

#include "platform/data/text.h"

#include <QSet>

#include <algorithm>
#include <bit>
#include <numeric>

namespace codec {
namespace {

constexpr int kUnknown = -1;
constexpr int kPadding = -2;
constexpr int kIgnored = -3;

bool isAscii(const QString &text) {
    return std::all_of(text.begin(), text.end(),
                       [](QChar character) { return character.unicode() < 0x80; });
}

quint32 lowBits(quint32 value, int count) {
    return value & ((1u << count) - 1);
}

} // namespace

StringEncoding::StringEncoding(const QByteArray &alphabet)
    : m_alphabet(alphabet), m_bitsPerCharacter(std::countr_zero(size_t(alphabet.size()))) {
    m_meanings.fill(kUnknown);
    for (int value = 0; value < alphabet.size(); ++value)
        m_meanings[uchar(alphabet[value])] = value;
}

std::optional<StringEncoding> StringEncoding::stringEncodingWithString(const QString &alphabet) {
    if (!isAscii(alphabet) || alphabet.size() < 2 || !std::has_single_bit(size_t(alphabet.size())))
        return std::nullopt;
    if (QSet<QChar>(alphabet.begin(), alphabet.end()).size() != alphabet.size())
        return std::nullopt;
    return StringEncoding(alphabet.toLatin1());
}

StringEncoding StringEncoding::padded(const QByteArray &alphabet) {
    StringEncoding encoding(alphabet);
    encoding.setPaddingChar('=');
    encoding.setDoPad(true);
    return encoding;
}

StringEncoding StringEncoding::binaryStringEncoding() {
    return StringEncoding("01");
}

StringEncoding StringEncoding::hexStringEncoding() {
    StringEncoding encoding("0123456789ABCDEF");
    encoding.addDecodeSynonyms("AaBbCcDdEeFf");
    return encoding;
}

StringEncoding StringEncoding::rfc4648Base32StringEncoding() {
    return padded("ABCDEFGHIJKLMNOPQRSTUVWXYZ234567");
}

StringEncoding StringEncoding::rfc4648Base32HexStringEncoding() {
    return padded("0123456789ABCDEFGHIJKLMNOPQRSTUV");
}

StringEncoding StringEncoding::crockfordBase32StringEncoding() {
    StringEncoding encoding("0123456789ABCDEFGHJKMNPQRSTVWXYZ");
    encoding.addDecodeSynonyms("0oO1iIlLAaBbCcDdEeFfGgHhJjKkMmNnPpQqRrSsTtVvWwXxYyZz");
    return encoding;
}

StringEncoding StringEncoding::rfc4648Base64StringEncoding() {
    return padded("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/");
}

StringEncoding StringEncoding::rfc4648Base64WebsafeStringEncoding() {
    return padded("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_");
}

void StringEncoding::addDecodeSynonyms(std::string_view synonyms) {
    int current = kUnknown;
    for (const uchar character : synonyms) {
        if (m_meanings[character] == kUnknown)
            m_meanings[character] = current;
        else
            current = m_meanings[character];
    }
}

void StringEncoding::ignoreCharacters(std::string_view characters) {
    for (const uchar character : characters) {
        Q_ASSERT_X(m_meanings[character] == kUnknown, "ignoreCharacters",
                   "Character already mapped");
        markIgnored(char(character));
    }
}

void StringEncoding::markIgnored(char character) {
    m_meanings[uchar(character)] = kIgnored;
}

void StringEncoding::setPaddingChar(char character) {
    m_paddingChar = character;
    m_meanings[uchar(character)] = kPadding;
}

QString StringEncoding::encode(const QByteArray &data) const {
    const int width = m_bitsPerCharacter;
    const int block = std::lcm(8, width) / width;
    QByteArray text;
    text.reserve(data.size() * 8 / width + block);

    quint32 buffer = 0;
    int held = 0;
    for (const uchar byte : data) {
        buffer = buffer << 8 | byte;
        for (held += 8; held >= width; held -= width)
            text += m_alphabet[lowBits(buffer >> (held - width), width)];
    }
    if (held > 0)
        text += m_alphabet[lowBits(buffer << (width - held), width)];
    while (m_doPad && text.size() % block != 0)
        text += m_paddingChar;
    return QString::fromLatin1(text.constData(), text.size());
}

QString StringEncoding::encodeString(const QString &text) const {
    return encode(text.toUtf8());
}

std::optional<QByteArray> StringEncoding::decode(const QString &text) const {
    if (!isAscii(text))
        return std::nullopt;
    QByteArray data;
    data.reserve(text.size() * m_bitsPerCharacter / 8);

    quint32 buffer = 0;
    int held = 0;
    bool inPadding = false;
    for (const QChar character : text) {
        const int meaning = m_meanings[character.unicode()];
        inPadding |= meaning == kPadding;
        if (meaning == kIgnored || meaning == kPadding)
            continue;
        if (meaning == kUnknown || inPadding)
            return std::nullopt;
        buffer = buffer << m_bitsPerCharacter | meaning;
        held += m_bitsPerCharacter;
        if (held >= 8) {
            held -= 8;
            data += char(buffer >> held);
        }
    }
    if (lowBits(buffer, held) != 0)
        return std::nullopt;
    return data;
}

std::optional<QString> StringEncoding::stringByDecoding(const QString &text) const {
    const auto data = decode(text);
    return data ? platform::decodeUtf8(*data) : std::nullopt;
}

QString StringEncoding::description() const {
    return QString("<Base%1 StringEncoder: %2>")
        .arg(QString::number(m_alphabet.size()), QString::fromLatin1(m_alphabet));
}

} // namespace codec
