#pragma once

#include "platform/error.h"

/// JSON for code that needs no codec of its own. Objects are `QVariantMap`, arrays `QVariantList`,
/// whole numbers `qint64`, and null is a `QVariant` that holds `nullptr`.
namespace platform {

/// An object or an array; a bare scalar is an error.
Result<QVariant> parseJson(const QByteArray &text);

/// Any value, compactly, with the keys sorted.
QByteArray toJson(const QVariant &value);

} // namespace platform
