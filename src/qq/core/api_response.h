#pragma once

#include "qq/core/values.h"

namespace qq {

/// The answer to a request or a dialog.
struct APIResponse {
    static constexpr int kAnswered = 0;
    static constexpr int kFailed = 1;

    /// An `OpenSDKError`, for the operations that convert the server's code.
    int detailRetCode = 0;
    /// `kAnswered` means only that an answer came: the server's verdict is "ret" in `jsonResponse`.
    int retCode = kAnswered;
    /// The sequence number of the request.
    int seq = 0;
    Text errorMsg;
    /// Empty unless the answer was a JSON object.
    QVariantMap jsonResponse;
    /// The answer as text.
    Text message;
    /// The caller's own value. It is not archived.
    QVariant userData;

    /// The server's "ret", if that is a number.
    std::optional<qint64> serverCode() const;

    /// The keyed archive in which QZone sends the answer of a dialog.
    std::optional<QByteArray> archive() const;
    static std::optional<APIResponse> unarchive(const QByteArray &bytes);
};

} // namespace qq
