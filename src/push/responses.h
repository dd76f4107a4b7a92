#pragma once

#include "platform/error.h"

#include <QSet>

#include <functional>
#include <optional>

/// How tag and alias requests answer. A response may be empty. It is called once, on the main
/// thread: at once if the request is refused before it is sent, and otherwise later.
namespace push {

/// The `remain` of a reply that does not say how many more tags the device may have.
constexpr qint64 kUnknownRemain = -1;

struct TagList {
    QSet<QString> tags;
    qint64 remain = kUnknownRemain;
};

struct TagChange {
    /// The service's JSON. With an error it is invalid, unless the service answered "fail" to
    /// adding tags: then it and `remain` tell whether there was room for them.
    QVariant result;
    qint64 remain = kUnknownRemain;
    std::optional<platform::Error> error;
};

using TagListResponse = std::function<void(const platform::Result<TagList> &)>;
using TagChangeResponse = std::function<void(const TagChange &)>;
/// Takes the service's JSON.
using Response = std::function<void(const platform::Result<QVariant> &)>;

} // namespace push
