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
/// The seconds of one frame of the GIF `source`, by the same rule; 0.1 for a frame that it does
/// not hold.
float frameDurationAtIndex(qsizetype index, const QByteArray &source);

/// Whether the data is a JPEG, GIF or BMP that lacks its end, which their decoders would make up
/// and report success; or a PNG that is refused before its rows are read: one whose chunks do not
/// lead to its end, which could cost the PNG decoder far more memory than the data's size, or one
/// whose header names a picture too large to decode.
bool isCutShort(const QByteArray &data);

} // namespace webimage
