#include "codec/decimal.h"

#include "platform/data/text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace codec {
namespace {

constexpr size_t kMaxDigits = 38;
constexpr qint64 kMinExponent = -128;
constexpr qint64 kMaxExponent = 127;

/// `digits` times ten to the `exponent`. Zero has no digits.
struct Scientific {
    bool negative = false;
    std::string digits;
    qint64 exponent = 0;

    bool operator==(const Scientific &) const = default;
};

Scientific split(QStringView text) {
    Scientific number;
    bool inFraction = false;
    for (qsizetype index = 0; index < text.size(); ++index) {
        const char character = text[index].toLatin1();
        if (character == 'e' || character == 'E') {
            constexpr qint64 bound = std::numeric_limits<qint32>::max();
            const qint64 stated = platform::integerValue(text.sliced(index + 1).toString());
            number.exponent += std::clamp(stated, -bound, bound);
            break;
        }
        if (character == '-') {
            number.negative = true;
        } else if (character == '.') {
            inFraction = true;
        } else {
            number.exponent -= inFraction;
            if (number.digits.size() == kMaxDigits)
                ++number.exponent;
            else if (character != '0' || !number.digits.empty())
                number.digits += character;
        }
    }
    for (; number.digits.ends_with('0'); ++number.exponent)
        number.digits.pop_back();
    return number;
}

std::string plainText(const Scientific &number) {
    std::string text = number.digits;
    if (number.exponent >= 0) {
        text.append(number.exponent, '0');
    } else {
        const size_t fraction = -number.exponent;
        if (text.size() <= fraction)
            text.insert(0, fraction + 1 - text.size(), '0');
        text.insert(text.size() - fraction, 1, '.');
    }
    if (number.negative)
        text.insert(0, 1, '-');
    return text;
}

template <typename Number>
std::optional<Number> read(const std::string &text) {
    Number value{};
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc())
        return std::nullopt;
    return value;
}

/// Whether the shortest digits that read back as `value` are `digits`, the first of which stands
/// for ten to the `exponent`. Up to 15 digits always are.
bool printsAs(double value, std::string_view digits, qint64 exponent) {
    if (digits.size() <= size_t(std::numeric_limits<double>::digits10))
        return true;
    // "1.2345e+02"
    char printed[32];
    char *const end = std::to_chars(printed, printed + sizeof printed, std::abs(value),
                                    std::chars_format::scientific)
                          .ptr;
    const char *const marker = std::find(printed, end, 'e');
    const std::string_view mantissa(printed, marker);
    if (mantissa.size() != digits.size() + 1 || mantissa[0] != digits[0] ||
        mantissa.substr(2) != digits.substr(1)) {
        return false;
    }
    int printedExponent = 0;
    std::from_chars(marker + (marker[1] == '+' ? 2 : 1), end, printedExponent);
    return printedExponent == exponent;
}

bool survivesAsDouble(const Scientific &number, double value) {
    return printsAs(value, number.digits, number.exponent + qint64(number.digits.size()) - 1);
}

QVariant makeDecimal(const std::string &text) {
    [[maybe_unused]] static const bool registered =
        QMetaType::registerConverter<Decimal, QString>([](const Decimal &d) { return d.text; }) &&
        QMetaType::registerConverter<Decimal, double>(
            [](const Decimal &d) { return platform::doubleValue(d.text); }) &&
        QMetaType::registerConverter<Decimal, qint64>(
            [](const Decimal &d) { return platform::integerValue(d.text); });
    return QVariant::fromValue(Decimal{QString::fromStdString(text)});
}

/// The value of a number with a fraction and no exponent, such as coordinates and prices, when its
/// 17 digits or fewer make it a double, read without splitting it first. Nothing where the long
/// way has to decide.
std::optional<double> shortFraction(QStringView text) {
    constexpr qsizetype kMaxLength = 24;
    if (text.size() > kMaxLength)
        return std::nullopt;
    char ascii[kMaxLength];
    std::array<char, kMaxLength> digits;
    size_t count = 0;
    qsizetype point = -1;
    qsizetype firstDigit = -1;
    for (qsizetype index = 0; index < text.size(); ++index) {
        const char16_t character = text[index].unicode();
        ascii[index] = char(character);
        if (character == '.') {
            point = index;
        } else if (character >= '0' && character <= '9') {
            if (count == 0 && character == '0')
                continue;
            if (count == 0)
                firstDigit = index;
            digits[count++] = char(character);
        } else if (character != '-') {
            return std::nullopt;
        }
    }
    while (count > 0 && digits[count - 1] == '0')
        --count;
    const qsizetype lastDigit = firstDigit + qsizetype(count) - (point < firstDigit ? 1 : 0);
    // A whole number is an integer, and more than 17 digits never make the shortest form.
    if (point < 0 || count == 0 || lastDigit <= point || count > 17)
        return std::nullopt;

    double value = 0;
    if (std::from_chars(ascii, ascii + text.size(), value).ec != std::errc())
        return std::nullopt;
    const qsizetype exponent = firstDigit < point ? point - firstDigit - 1 : point - firstDigit;
    return printsAs(value, {digits.data(), count}, exponent) ? std::optional(value) : std::nullopt;
}

} // namespace

std::optional<QVariant> decimalNumber(QStringView text) {
    if (const auto value = shortFraction(text))
        return QVariant(*value);
    const Scientific number = split(text);
    if (number.digits.empty())
        return QVariant(qint64(0));
    if (number.exponent < kMinExponent || number.exponent > kMaxExponent)
        return std::nullopt;

    const std::string plain = plainText(number);
    if (const auto whole = number.exponent >= 0 ? read<qint64>(plain) : std::nullopt)
        return QVariant(*whole);
    if (const auto real = read<double>(plain); real && survivesAsDouble(number, *real))
        return QVariant(*real);
    return makeDecimal(plain);
}

} // namespace codec
