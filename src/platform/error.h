#pragma once

#include <QString>
#include <QVariantMap>

#include <tl/expected.hpp>

namespace platform {

/// The user-information key of an error's text.
inline const QString kDescriptionKey = QStringLiteral("NSLocalizedDescription");

/// What went wrong: a code that has its meaning within a domain, and whatever else is known.
struct Error {
    QString domain;
    qint64 code = 0;
    QVariantMap userInfo;

    /// The text under `kDescriptionKey`, or else the domain and the code.
    QString description() const;

    bool operator==(const Error &) const = default;
};

/// A value, or the error that stands in its place.
template <typename T>
using Result = tl::expected<T, Error>;

Error makeError(const QString &domain, qint64 code, const QString &description);

/// The failed `Result` of any type.
tl::unexpected<Error> failure(Error error);
tl::unexpected<Error> failure(const QString &domain, qint64 code, const QString &description);

} // namespace platform

Q_DECLARE_METATYPE(platform::Error)
