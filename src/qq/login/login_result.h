#pragma once

#include "platform/clock.h"
#include "qq/core/values.h"

#include <algorithm>
#include <limits>

namespace qq {

enum class AuthMode {
    Client = 0,
    /// The login is for the application's own server, and needs no open id.
    ServerSide = 1
};

/// What a web login yields.
struct LoginResult {
    Text accessToken;
    Text openId;
    std::optional<QDateTime> expirationDate;
    Text encryToken;
    Text payToken;
    /// Whatever else the server sent.
    QVariantMap passData;

    bool isComplete() const { return hasContent(accessToken) && expirationDate; }
};

/// When a token ends that has `seconds` left. The number comes from outside, and may be any.
inline QDateTime expiryAfter(qint64 seconds) {
    using Limits = std::numeric_limits<qint32>;
    return platform::currentDateTime().addSecs(
        std::clamp<qint64>(seconds, Limits::min(), Limits::max()));
}

} // namespace qq
