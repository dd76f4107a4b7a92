#pragma once

#include "platform/error.h"
#include "share/share_data.h"

#include <functional>

namespace share {

/// The values of `responseCode` that are ours. Any other is a platform's own, passed through.
constexpr qint64 kSuccess = 200;
constexpr qint64 kLoginFailed = 510;
/// A web login that named no account.
constexpr qint64 kNoUserId = 5020;
constexpr qint64 kFailure = 5051;
constexpr qint64 kCancelled = 5052;

enum class ResponseType { None = 0, Share = 5, Login = 9 };
enum class ViewControllerType { None = 0, Share = 3, Login = 7 };

/// How a share, a login or a log-out ended.
struct REZuzoviResponseEntity {
    qint64 responseCode = 0;
    ResponseType responseType = ResponseType::None;
    ViewControllerType viewControllerType = ViewControllerType::None;
    Text message;
    /// By platform name. A login's entry has "usid", "accessToken" and "username".
    QVariantMap data;
    std::optional<platform::Error> error;
    /// In the types of the platform's client.
    std::any thirdPlatformUserProfile;
    std::any thirdPlatformResponse;
};

using Completion = std::function<void(const REZuzoviResponseEntity &)>;

/// The entity of a login that ended with `code`.
inline REZuzoviResponseEntity loginEntity(qint64 code, const Text &message = {}) {
    return {code, ResponseType::Login, ViewControllerType::Login, message};
}

} // namespace share
