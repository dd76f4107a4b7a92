#pragma once

#include <QByteArray>

/// PNG files made byte by byte, and a count of what any PNG reader in the process inflates.
namespace support {

/// The PNG colour types, by the numbers that the file's header holds.
enum class PngColours { Grey = 0, Rgb = 2, GreyAndAlpha = 4, Rgba = 6 };

/// A whole, valid PNG whose every sample is zero, as small as such a file can be: 30000 by 30000
/// in RGBA takes 3.5 MB, and holds 3.6 GB of rows. Written here with zlib and nothing else, so
/// that it owes nothing to the readers and writers under test. Its picture data comes in chunks of
/// 64 KB, as real writers split it.
QByteArray pngOfZeros(int width, int height, PngColours colours);

/// The bytes that zlib has inflated in this process, for any reader, since the last reset.
/// Linking this in puts a counter in front of zlib's `inflate`.
qint64 inflatedBytes();
void resetInflatedBytes();

} // namespace support
