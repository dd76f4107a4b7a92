#pragma once

#include <QVariant>

#include <optional>
#include <variant>

namespace codec {

/// A number with more digits than `qint64` and `double` can hold: up to 38 significant digits, the
/// power of ten of the last of them and a sign. It holds its value itself, so that a `QVariant`
/// keeps it without allocating, and makes its text only when asked. In a `QVariant` it converts to
/// `double`, `qint64` and `QString`.
struct Decimal {
    /// The digits as one whole number, without zeros at its end, in two halves. Never zero.
    quint64 lowDigits = 0;
    quint64 highDigits = 0;
    qint16 exponent = 0;
    bool negative = false;

    /// Without an exponent and without needless zeros.
    QString text() const;

    bool operator==(const Decimal &) const = default;
};

/// What a well-formed JSON number reads as, to 38 digits: a `qint64` if it is whole and fits, a
/// `double` if that prints as the same digits, and else a `Decimal`. Nothing if its last digit
/// stands beyond 10^127 or below 10^-128.
std::optional<std::variant<qint64, double, Decimal>> numberValue(QStringView text);

/// `numberValue` in a `QVariant`.
std::optional<QVariant> decimalNumber(QStringView text);

} // namespace codec

// Nothing in it points into itself, so a QVariant holds it in its own storage.
Q_DECLARE_TYPEINFO(codec::Decimal, Q_PRIMITIVE_TYPE);
Q_DECLARE_METATYPE(codec::Decimal)
