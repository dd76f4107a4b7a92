#pragma once

#include <QByteArray>

#include <optional>

namespace platform {

constexpr int kDefaultCompression = -1;

/// A gzip stream; `level` is from 0 to 9.
QByteArray gzip(const QByteArray &bytes, int level = kDefaultCompression);
/// A zlib stream.
QByteArray zlibCompress(const QByteArray &bytes, int level = kDefaultCompression);

/// Unpacks a gzip or a zlib stream. Nothing if it is damaged, cut short or holds more than
/// `maxBytes`.
std::optional<QByteArray> decompress(const QByteArray &bytes, qsizetype maxBytes = 64 << 20);

} // namespace platform
