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

using Wide = unsigned __int128;

constexpr int kMaxDigits = 38;
constexpr qint64 kMinExponent = -128;
constexpr qint64 kMaxExponent = 127;
/// The powers of ten that a double holds exactly.
constexpr std::array<double, 23> kPowersOfTen = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
/// Those that 64 bits hold.
constexpr std::array<quint64, 20> kWholePowersOfTen = [] {
    std::array<quint64, 20> powers{1};
    for (size_t index = 1; index < powers.size(); ++index)
        powers[index] = powers[index - 1] * 10;
    return powers;
}();
/// The powers of five that 64 bits hold.
constexpr std::array<quint64, 28> kPowersOfFive = [] {
    std::array<quint64, 28> powers{1};
    for (size_t index = 1; index < powers.size(); ++index)
        powers[index] = powers[index - 1] * 5;
    return powers;
}();
/// And the integers up to this.
constexpr quint64 kExactIntegers = quint64(1) << std::numeric_limits<double>::digits;
/// The most digits that a double's shortest text can have, and the most that it always keeps.
constexpr int kDoubleDigits = std::numeric_limits<double>::max_digits10;
constexpr int kKeptDigits = std::numeric_limits<double>::digits10;

// Long coordinates are mostly decimals, and a variant that had to allocate for each would cost more
// than reading them.
static_assert(sizeof(Decimal) <= 3 * sizeof(void *) && alignof(Decimal) <= alignof(double) &&
                  QTypeInfo<Decimal>::isRelocatable,
              "A QVariant holds a Decimal in its own storage");

/// A number's digits as one whole number, and what they stand for.
struct Parts {
    bool negative = false;
    /// Without the zeros before and after them; 0 for zero.
    Wide digits = 0;
    int count = 0;
    /// The power of ten of the last digit.
    qint64 exponent = 0;
};

/// What follows an 'e' or an 'E' at `position`. Any exponent stated beyond this puts a number out
/// of range.
qint64 statedExponent(const char16_t *position, const char16_t *end) {
    constexpr qint64 bound = std::numeric_limits<qint32>::max();
    const bool below = *position == '-';
    position += *position == '-' || *position == '+';
    qint64 stated = 0;
    for (; position != end; ++position)
        stated = std::min(stated * 10 + (*position - '0'), bound);
    return below ? -stated : stated;
}

/// The parts of a well-formed JSON number of any length. Beyond 38 digits the rest are dropped.
Parts partsOfLong(QStringView text) {
    Parts parts;
    const char16_t *position = text.utf16();
    const char16_t *const end = position + text.size();
    parts.negative = position != end && *position == '-';
    position += parts.negative;
    bool inFraction = false;
    // Zeros after the last other digit, which join the digits only if another digit follows.
    int zeros = 0;
    for (; position != end; ++position) {
        const char16_t character = *position;
        if (character == '.') {
            inFraction = true;
            continue;
        }
        if (character == 'e' || character == 'E') {
            parts.exponent += statedExponent(position + 1, end);
            break;
        }
        parts.exponent -= inFraction;
        if (parts.count + zeros == kMaxDigits) {
            ++parts.exponent;
        } else if (character != '0') {
            parts.count += zeros + 1;
            for (; zeros > 0; --zeros)
                parts.digits *= 10;
            parts.digits = parts.digits * 10 + (character - '0');
        } else if (parts.count > 0) {
            ++zeros;
        }
    }
    parts.exponent += zeros;
    return parts;
}

/// The parts of a well-formed JSON number. Most have at most 19 digits, which fit in 64 bits and
/// are read at once.
Parts partsOf(QStringView text) {
    const char16_t *position = text.utf16();
    const char16_t *const end = position + text.size();
    const bool negative = position != end && *position == '-';
    position += negative;
    quint64 digits = 0;
    int read = 0;
    qint64 exponent = 0;
    bool inFraction = false;
    for (; position != end; ++position) {
        const unsigned digit = unsigned(*position) - '0';
        if (digit < 10) {
            if (read == std::numeric_limits<quint64>::digits10)
                return partsOfLong(text);
            digits = digits * 10 + digit;
            ++read;
            exponent -= inFraction;
        } else if (*position == '.') {
            inFraction = true;
        } else {
            exponent += statedExponent(position + 1, end);
            break;
        }
    }
    if (digits == 0)
        return {negative, 0, 0, 0};
    for (; digits % 10 == 0; digits /= 10)
        ++exponent;
    // An estimate of the number of digits from the number of bits, one too small or right.
    const int estimate = std::bit_width(digits) * 1233 >> 12;
    const int count = estimate + (digits >= kWholePowersOfTen[estimate]);
    return {negative, digits, count, exponent};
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

/// The double nearest to `digits` times ten to the `exponent`, which are positive and have no more
/// digits than a double's shortest text.
double doubleOf(quint64 digits, qint64 exponent) {
    // Both operands exact, the product or quotient is the nearest double.
    if (digits <= kExactIntegers && exponent >= -qint64(kPowersOfTen.size() - 1) &&
        exponent < qint64(kPowersOfTen.size())) {
        return exponent < 0 ? double(digits) / kPowersOfTen[-exponent]
                            : double(digits) * kPowersOfTen[exponent];
    }
    // A fraction of up to 27 places, such as a coordinate's, is divided out exactly:
    // digits / 10^places = digits * 2^shift / 5^places * 2^-(shift + places).
    constexpr int kMantissaBits = std::numeric_limits<double>::digits;
    if (exponent < 0 && exponent >= -qint64(kPowersOfFive.size() - 1)) {
        const int places = int(-exponent);
        const quint64 divisor = kPowersOfFive[places];
        // So that the quotient has one or two bits more than the double keeps.
        const int shift = kMantissaBits + 1 + std::bit_width(divisor) - std::bit_width(digits);
        const Wide dividend = Wide(digits) << shift;
        quint64 quotient = quint64(dividend / divisor);
        const bool inexact = dividend != Wide(quotient) * divisor;
        const int extra = std::bit_width(quotient) - kMantissaBits;
        const quint64 dropped = quotient & ((quint64(1) << extra) - 1);
        const quint64 half = quint64(1) << (extra - 1);
        quotient >>= extra;
        // To the nearest, and on a tie to the even one.
        if (dropped > half || (dropped == half && (inexact || quotient % 2 == 1)))
            ++quotient;
        const int power = extra - shift - places;
        return double(quotient) *
               std::bit_cast<double>(quint64(1023 + power) << (kMantissaBits - 1));
    }
    // "12345678901234567e-123"
    char text[48];
    char *end = std::to_chars(text, text + 24, digits).ptr;
    *end = 'e';
    end = std::to_chars(end + 1, std::end(text), exponent).ptr;
    double value = 0;
    std::from_chars(text, end, value);
    return value;
}

Decimal makeDecimal(const Parts &parts) {
    [[maybe_unused]] static const bool registered =
        QMetaType::registerConverter<Decimal, QString>(&Decimal::text) &&
        QMetaType::registerConverter<Decimal, double>(
            [](const Decimal &d) { return platform::doubleValue(d.text()); }) &&
        QMetaType::registerConverter<Decimal, qint64>(
            [](const Decimal &d) { return platform::integerValue(d.text()); });
    return {quint64(parts.digits), quint64(parts.digits >> 64), qint16(parts.exponent),
            parts.negative};
}

} // namespace

QString Decimal::text() const {
    // The digits from the last, then the point or the zeros that place them.
    char reversed[kMaxDigits + 1];
    int count = 0;
    for (Wide digits = Wide(highDigits) << 64 | lowDigits; digits != 0; digits /= 10)
        reversed[count++] = char('0' + int(digits % 10));
    QString text;
    text.reserve(count + std::abs(exponent) + 3);
    if (negative)
        text += '-';
    if (exponent >= 0) {
        for (int index = count - 1; index >= 0; --index)
            text += QLatin1Char(reversed[index]);
        text += QString(exponent, '0');
        return text;
    }
    const int fraction = -exponent;
    const int whole = std::max(count - fraction, 0);
    for (int index = count - 1; index >= count - whole; --index)
        text += QLatin1Char(reversed[index]);
    if (whole == 0)
        text += '0';
    text += '.';
    text += QString(std::max(fraction - count, 0), '0');
    for (int index = count - whole - 1; index >= 0; --index)
        text += QLatin1Char(reversed[index]);
    return text;
}

std::optional<std::variant<qint64, double, Decimal>> numberValue(QStringView text) {
    const Parts parts = partsOf(text);
    if (parts.count == 0)
        return qint64(0);
    if (parts.exponent < kMinExponent || parts.exponent > kMaxExponent)
        return std::nullopt;

    // Up to 19 digits fit in 64 bits, and a qint64 in them with its sign apart.
    constexpr int kWholeDigits = std::numeric_limits<quint64>::digits10;
    if (parts.exponent >= 0 && parts.count + parts.exponent <= kWholeDigits) {
        const quint64 whole = quint64(parts.digits) * kWholePowersOfTen[parts.exponent];
        if (whole <= quint64(std::numeric_limits<qint64>::max()) + parts.negative)
            return qint64(parts.negative ? 0 - whole : whole);
    }
    if (parts.count > kDoubleDigits)
        return makeDecimal(parts);
    const quint64 digits = quint64(parts.digits);
    const double value = doubleOf(digits, parts.exponent);
    if (parts.count > kKeptDigits) {
        if (const auto shortest = printsShortest(value, digits, parts.exponent)) {
            if (!*shortest)
                return makeDecimal(parts);
        } else {
            char printed[kDoubleDigits];
            const std::string_view text(printed,
                                        std::to_chars(printed, std::end(printed), digits).ptr);
            if (!printsAs(value, text, parts.exponent + parts.count - 1))
                return makeDecimal(parts);
        }
    }
    return parts.negative ? -value : value;
}

std::optional<QVariant> decimalNumber(QStringView text) {
    const auto number = numberValue(text);
    if (!number)
        return std::nullopt;
    return std::visit([](const auto &value) { return QVariant::fromValue(value); }, *number);
}

} // namespace codec
