#include "codec/decimal.h"

#include "platform/data/text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace codec {
namespace {

constexpr size_t kMaxDigits = 38;
constexpr qint64 kMinExponent = -128;
constexpr qint64 kMaxExponent = 127;
/// The powers of ten that a double holds exactly.
constexpr std::array<double, 23> kPowersOfTen = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
/// And the integers up to this.
constexpr quint64 kExactIntegers = quint64(1) << std::numeric_limits<double>::digits;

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

/// Whether `digits` times ten to the `lastExponent`, which read as the positive `value`, are the
/// shortest digits that read as it, and of those the nearest to it, as printing it would say.
/// Worked out exactly, in units small enough that every bound is a whole number; nothing where
/// those would not fit in 128 bits, and for a tie, which printing settles.
std::optional<bool> printsShortest(double value, quint64 digits, qint64 lastExponent) {
    using Wide = unsigned __int128;
    constexpr int kFractionBits = std::numeric_limits<double>::digits - 1;
    const quint64 bits = std::bit_cast<quint64>(value);
    const int biased = int(bits >> kFractionBits);
    // value = mantissa * 2^(2 - shift)
    const int shift = 2 - (biased - 1023 - kFractionBits);
    // 10^19 is the largest power of ten in 64 bits.
    if (biased == 0 || shift < 0 || shift > 64 || lastExponent >= 0 || lastExponent < -19)
        return std::nullopt;
    const quint64 mantissa = (bits & ((quint64(1) << kFractionBits) - 1)) | quint64(1)
                                                                                << kFractionBits;
    const Wide scale = Wide(quint64(kPowersOfTen[-lastExponent]));
    // Everything times 10^-lastExponent * 2^shift: the digits, a unit of the last digit, the value,
    // and the bounds of what reads as the value, which are half way to its neighbours.
    const Wide unit = Wide(1) << shift;
    const Wide decimal = Wide(digits) * unit;
    const Wide exact = Wide(mantissa) * scale * 4;
    const Wide upper = Wide(2 * mantissa + 1) * scale * 2;
    // Below a power of two, the neighbour is twice as near.
    const Wide lower = mantissa == quint64(1) << kFractionBits && biased > 1
                           ? Wide(4 * mantissa - 1) * scale
                           : Wide(2 * mantissa - 1) * scale * 2;
    // On a bound, a text reads as the neighbour with the even mantissa.
    const bool even = mantissa % 2 == 0;
    const auto readsAsValue = [&](Wide text) {
        return (lower < text && text < upper) || (even && (text == lower || text == upper));
    };
    // A shorter text would lie on a coarser grid, and the nearest points of that are these two.
    const Wide shorter = Wide(digits - digits % 10) * unit;
    if (readsAsValue(shorter) || readsAsValue(shorter + 10 * unit))
        return false;
    const Wide distance = decimal > exact ? decimal - exact : exact - decimal;
    if (2 * distance == unit)
        return std::nullopt;
    return 2 * distance < unit;
}

} // namespace

std::optional<double> fractionAsDouble(QStringView text) {
    constexpr qsizetype kMaxLength = 24;
    if (text.size() > kMaxLength)
        return std::nullopt;
    char ascii[kMaxLength];
    std::array<char, kMaxLength> digits;
    size_t count = 0;
    qsizetype point = -1;
    qsizetype firstDigit = -1;
    // Every digit, leading and trailing zeros too, as long as they fit.
    quint64 whole = 0;
    bool wholeFits = true;
    for (qsizetype index = 0; index < text.size(); ++index) {
        const char16_t character = text[index].unicode();
        ascii[index] = char(character);
        if (character == '.') {
            point = index;
        } else if (character >= '0' && character <= '9') {
            wholeFits = wholeFits && whole <= kExactIntegers;
            whole = whole * 10 + (character - '0');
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

    // Both operands exact, the quotient is the double nearest to the decimal.
    const qsizetype fraction = text.size() - point - 1;
    double value = 0;
    if (wholeFits && whole <= kExactIntegers && fraction < qsizetype(kPowersOfTen.size())) {
        value = double(whole) / kPowersOfTen[fraction];
    } else if (std::from_chars(ascii + (text[0] == '-'), ascii + text.size(), value).ec !=
               std::errc()) {
        return std::nullopt;
    }
    const qsizetype exponent = firstDigit < point ? point - firstDigit - 1 : point - firstDigit;
    if (count > size_t(std::numeric_limits<double>::digits10)) {
        quint64 significant = 0;
        for (size_t index = 0; index < count; ++index)
            significant = significant * 10 + (digits[index] - '0');
        const auto shortest = printsShortest(value, significant, exponent - qsizetype(count) + 1);
        if (shortest ? !*shortest : !printsAs(value, {digits.data(), count}, exponent))
            return std::nullopt;
    }
    return text[0] == '-' ? -value : value;
}

std::optional<QVariant> decimalNumber(QStringView text) {
    if (const auto value = fractionAsDouble(text))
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
