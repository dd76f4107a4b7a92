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

/// 0, and the gzip stream of `data` in `out`; -1 if `data` is empty, `out` is null or the
/// compressor cannot start.
int GZip(const QByteArray &data, QByteArray *out);
/// 0, and what the gzip or zlib stream `data` holds in `out`; -1 for any failure, with a debug
/// line.
int GUnzip(const QByteArray &data, QByteArray *out);

/// The request that reports these JSON texts as one array; nothing, and a debug line, if the texts
/// cannot be compressed.
std::optional<platform::HttpRequest> reportRequest(const QStringList &events);
/// The same for the JSON text of the array itself.
std::optional<platform::HttpRequest> reportRequestFor(const QByteArray &json);

/// The body of an answer, decrypted when the service says that it is encrypted.
QByteArray answerBody(const platform::HttpResponse &response);

/// The service's answer if it accepted the report, and nothing for any failure.
std::optional<QVariantMap> acceptedAnswer(const platform::Result<platform::HttpResponse> &response);

} // namespace wechat::metrics
