#pragma once

#include <QVariant>

#include <optional>

namespace codec {

/// A number with more digits than `qint64` and `double` can hold. In a `QVariant` it converts to
/// `double`, `qint64` and `QString`.
struct Decimal {
    /// Without an exponent and without needless zeros.
    QString text;

    bool operator==(const Decimal &) const = default;
};

/// The value of a well-formed JSON number, to 38 digits: a `qint64` if it is whole and fits, a
/// `double` if that prints as the same digits, and else a `Decimal`. Nothing if its last digit
/// stands beyond 10^127 or below 10^-128.
std::optional<QVariant> decimalNumber(QStringView text);

/// What `decimalNumber` makes of a number with a fraction and no exponent, such as a coordinate or
/// a price, when that is a double; found without the general way, and so nothing where that has to
/// decide.
std::optional<double> fractionAsDouble(QStringView text);

} // namespace codec

Q_DECLARE_METATYPE(codec::Decimal)
