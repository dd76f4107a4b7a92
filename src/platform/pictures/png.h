#pragma once

#include <QImage>

#include <optional>

class QIODevice;

/// The PNG codec that pictures use, over libpng with error functions of its own: Qt's PNG reader
/// lets libpng speak of a damaged file on standard error and cannot stop where the bytes end, and
/// Qt's writer loads every image plugin before it writes. Any thread.
namespace platform {

bool hasPngSignature(QByteArrayView bytes);

/// Whether a picture of the size, in the format, stays within Qt's readers' allocation limit,
/// which counts at least four bytes a pixel.
bool fitsAllocationLimit(QSize size, QImage::Format format);

/// The whole picture, in the format, colour table and colour space that Qt's reader would give it;
/// null for a damaged PNG and for one too large to decode. Quiet.
QImage decodePng(const QByteArray &bytes);

/// Whether the bytes are a PNG that no reader here takes: its chunks do not lead to its end (one
/// claims more bytes than are left, a critical one fails its checksum, or the end chunk is
/// missing), or its header names a picture too large to decode. The PNG reader sets aside what a
/// chunk claims before it reads it, so 57 such bytes could cost a gigabyte, and the rows of a
/// picture too large to keep could cost seconds to inflate; every reader of outside bytes asks
/// this first. A whole PNG whose chunks fit is read through once more, quietly, for what else the
/// reader would complain of, such as picture data that does not inflate. While `stillComing`,
/// the chunk that the bytes end in may run past the end, whatever its kind; only the chunks are
/// looked at.
bool isDamagedPng(const QByteArray &bytes, bool stillComing = false);

/// As much of a PNG as the start of its file holds, at the size of the whole, in Format_ARGB32; the
/// rows that have not come are transparent. Null until the size is known, for a damaged PNG and for
/// one too large to decode in that format, which its header tells before any row is read. Quiet.
QImage decodePartialPng(const QByteArray &bytes);

/// The size of the picture in a PNG file, read from the chunks before its picture data; nothing
/// if the file ends first, is damaged or keeps too much before its pixels.
std::optional<QSize> pngSizeOfFile(QIODevice &file);

/// The bytes that Qt's PNG writer gives for the formats that pictures are drawn in, with their
/// colour space, and empty where that writer fails; nothing for what else it handles (other
/// formats, texts, an offset). Quiet.
std::optional<QByteArray> writePng(const QImage &image);

} // namespace platform
