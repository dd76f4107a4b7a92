#pragma once

#include "platform/net/http.h"

#include <QStringList>

/// What the statistics service is sent, and how it answers.
namespace wechat::metrics {

/// The compact text of an object or array; empty if it holds anything that JSON cannot.
QString getJson(const QVariant &value);

/// Encrypts or decrypts with the key in the settings. The service wants this cipher; it protects
/// nothing, as every client has the key.
QByteArray ChiperRC4(QByteArray bytes);

/// The request that reports these JSON texts as one array.
platform::HttpRequest reportRequest(const QStringList &events);

/// The service's answer if it accepted the report, and nothing for any failure.
std::optional<QVariantMap> acceptedAnswer(const platform::Result<platform::HttpResponse> &response);

} // namespace wechat::metrics
