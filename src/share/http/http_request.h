#pragma once

#include "platform/net/http.h"

namespace share {

/// A request with the framework's "Accept-Language" and "User-Agent". The URL is used as it is.
platform::HttpRequest requestWithMethod(const QByteArray &method, const QString &url);

/// Calls `done` once, later, with the body. A status outside 200 to 299 is an error.
void sendRequestOperation(platform::HttpRequest request,
                          std::function<void(platform::Result<QByteArray>)> done);

/// The JSON object or array in `text`, whose zero bytes are dropped first. Invalid, and logged, for
/// anything else.
QVariant JSONValue(QByteArray text);

} // namespace share
