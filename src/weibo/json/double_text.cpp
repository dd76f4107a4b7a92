#include "weibo/json/double_text.h"

#include <QtGlobal>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

namespace weibo {
namespace {

using Wide = unsigned __int128;

constexpr quint64 kTenTo8 = 100'000'000;
constexpr quint64 kTenTo16 = 10'000'000'000'000'000;
constexpr quint64 kTenTo17 = 100'000'000'000'000'000;

/// 5^k: a significand of 53 bits times any of these fits in 128 bits.
constexpr std::array<Wide, 33> kPowersOfFive = [] {
    std::array<Wide, 33> powers{};
    Wide power = 1;
    for (Wide &each : powers) {
        each = power;
        power *= 5;
    }
    return powers;
}();

constexpr std::array<quint64, 20> kPowersOfTen = [] {
    std::array<quint64, 20> powers{};
    quint64 power = 1;
    for (quint64 &each : powers) {
        each = power;
        power *= 10;
    }
    return powers;
}();

/// The doubles nearest to 10^-17 … 10^20.
constexpr int kLeastDecade = -17;
constexpr double kDecades[] = {1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9, 1e-8,
                               1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,  1e2,
                               1e3,   1e4,   1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11, 1e12,
                               1e13,  1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20};

constexpr std::array<char, 200> kPairs = [] {
    std::array<char, 200> pairs{};
    for (int value = 0; value < 100; ++value) {
        pairs[2 * value] = char('0' + value / 10);
        pairs[2 * value + 1] = char('0' + value % 10);
    }
    return pairs;
}();

void writePair(char *out, quint32 value) {
    std::memcpy(out, &kPairs[2 * value], 2);
}

/// `value` below 10^8, as eight digits.
void writeEight(char *out, quint32 value) {
    const quint32 high = value / 10'000;
    const quint32 low = value % 10'000;
    writePair(out, high / 100);
    writePair(out + 2, high % 100);
    writePair(out + 4, low / 100);
    writePair(out + 6, low % 100);
}

/// A positive value as `digits` × 10^(exponent − 16), with 10^16 ≤ digits < 10^17.
struct Decimal {
    quint64 digits;
    int exponent;
};

/// Rounds `quotient` + `remainder` / (2 × `half`) to the nearest integer, ties to even, and keeps
/// 17 digits when that carries into an 18th: the double nearest to 10^-14 lies just below it.
Decimal roundHalfEven(quint64 quotient, auto remainder, auto half, int exponent) {
    // Without a branch: which way a digit rounds is as good as random.
    quotient += quint64(remainder > half) | (quint64(remainder == half) & quotient);
    if (quotient == kTenTo17)
        return {kTenTo16, exponent + 1};
    return {quotient, exponent};
}

/// Exact, in integers, wherever the work fits in 128 bits: from about 10^-16 to 2^64, where nearly
/// every double that a document holds lies. Elsewhere nothing.
std::optional<Decimal> toDecimal(double magnitude, quint64 significand, int binaryExponent) {
    if (binaryExponent < 0) {
        // The value is significand / 2^shift, below 2^52. Its decimal exponent is the estimate
        // from the binary one or the next above it, which a comparison settles; where the double
        // nearest to a power of ten is not that power, the loop mends it.
        const int shift = -binaryExponent;
        int exponent = ((binaryExponent + 52) * 1233) >> 12;
        const int above = exponent + 1 - kLeastDecade;
        if (above < 0 || above >= int(std::size(kDecades)))
            return std::nullopt;
        exponent += magnitude >= kDecades[above];
        for (;;) {
            // value × 10^scale = significand × 5^scale / 2^(shift − scale)
            const int scale = 16 - exponent;
            const int rest = shift - scale;
            if (scale < 0 || scale >= int(kPowersOfFive.size()) || rest < 0 || rest >= 128)
                return std::nullopt;
            const Wide scaled = Wide(significand) * kPowersOfFive[scale];
            const Wide quotient = scaled >> rest;
            if (quotient >= kTenTo17 || quotient < kTenTo16) {
                exponent += quotient >= kTenTo17 ? 1 : -1;
                continue;
            }
            if (rest == 0)
                return Decimal{quint64(quotient), exponent};
            const Wide remainder = scaled & ((Wide(1) << rest) - 1);
            return roundHalfEven(quint64(quotient), remainder, Wide(1) << (rest - 1), exponent);
        }
    }
    if (binaryExponent > 11)
        return std::nullopt;
    // An integer of at least 2^52 and below 2^64.
    const quint64 value = significand << binaryExponent;
    int exponent = 15;
    while (exponent < 19 && value >= kPowersOfTen[exponent + 1])
        ++exponent;
    if (exponent <= 16)
        return Decimal{value * kPowersOfTen[16 - exponent], exponent};
    const quint64 divisor = kPowersOfTen[exponent - 16];
    return roundHalfEven(value / divisor, value % divisor, divisor / 2, exponent);
}

/// The layout of "%g" with a precision of 17, given the rounded digits.
char *layOut(char *out, Decimal decimal) {
    // Padded, so that the layouts below can always copy 16 or 17 bytes from any place they start.
    char digits[40] = {};
    const quint64 high = decimal.digits / kTenTo8;
    digits[0] = char('0' + high / kTenTo8);
    writeEight(digits + 1, quint32(high % kTenTo8));
    writeEight(digits + 9, quint32(decimal.digits % kTenTo8));
    int significant = 17;
    while (digits[significant - 1] == '0')
        --significant;

    const int exponent = decimal.exponent;
    if (exponent >= 0 && exponent < 17) {
        const int whole = exponent + 1;
        std::memcpy(out, digits, 17);
        if (significant <= whole)
            return out + whole;
        out[whole] = '.';
        std::memcpy(out + whole + 1, digits + whole, 16);
        return out + significant + 1;
    }
    if (exponent < 0 && exponent >= -4) {
        const int leading = 1 - exponent;
        std::memcpy(out, "0.000000", 8);
        std::memcpy(out + leading, digits, 17);
        return out + leading + significant;
    }
    out[0] = digits[0];
    out[1] = '.';
    std::memcpy(out + 2, digits + 1, 16);
    out += significant > 1 ? significant + 1 : 1;
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    // Within the range of `toDecimal` the exponent has two digits.
    writePair(out, exponent < 0 ? -exponent : exponent);
    return out + 2;
}

} // namespace

char *writeDouble17(char *out, double number) {
    const quint64 bits = std::bit_cast<quint64>(number);
    const int biased = int(bits >> 52 & 0x7FF);
    // Zero and the subnormals go the general way, as does all beyond the integer range above.
    if (biased != 0) {
        const quint64 significand = (bits & ((quint64(1) << 52) - 1)) | (quint64(1) << 52);
        if (const auto decimal = toDecimal(std::fabs(number), significand, biased - 1075)) {
            if (bits >> 63)
                *out++ = '-';
            return layOut(out, *decimal);
        }
    }
    return std::to_chars(out, out + kDouble17Room, number, std::chars_format::general, 17).ptr;
}

} // namespace weibo
