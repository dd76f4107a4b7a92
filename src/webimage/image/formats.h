#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

/// What can be told about encoded images without decoding them. Any thread.
namespace webimage {

/// The MIME type that the first byte stands for; for WebP, the first twelve.
std::optional<QString> contentTypeForImageData(const QByteArray &data);

bool dataHasPNGSignature(const QByteArray &data);

/// The seconds that each frame of a GIF is shown: 0.1 for one with no delay or hardly any.
/// Nothing if the data ends inside a block.
std::optional<QList<float>> gifFrameDurations(const QByteArray &data);

/// Whether the data is a JPEG, GIF or BMP that lacks its end. Their decoders would make up the
/// missing pixels and report success.
bool isCutShort(const QByteArray &data);

} // namespace webimage
