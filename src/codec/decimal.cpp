#include "codec/decimal.h"

#include "platform/data/text.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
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

bool survivesAsDouble(const Scientific &number, double value) {
    return number.digits.size() <= size_t(std::numeric_limits<double>::digits10) ||
           split(QString::number(value, 'e', QLocale::FloatingPointShortest)) == number;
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

} // namespace

std::optional<QVariant> decimalNumber(QStringView text) {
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
