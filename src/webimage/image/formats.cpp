#include "webimage/image/formats.h"

#include "platform/pictures/png.h"

#include <QtEndian>

namespace webimage {
namespace {

/// 0 beyond the end, so that a walk needs to check its position only once for each block.
int byteAt(const QByteArray &data, qsizetype position) {
    return position < data.size() ? quint8(data[position]) : 0;
}

qsizetype gifPaletteSize(int flags) {
    return flags & 0x80 ? 3 << ((flags & 7) + 1) : 0;
}

qsizetype afterGifSubBlocks(const QByteArray &data, qsizetype position) {
    while (const int length = byteAt(data, position))
        position += length + 1;
    return position + 1;
}

bool jpegHasEnd(const QByteArray &data) {
    constexpr int kMarker = 0xFF;
    constexpr int kStartOfScan = 0xDA;
    // The header segments are stepped over, because a thumbnail in one has an end of its own.
    qsizetype position = 2;
    while (byteAt(data, position) == kMarker && byteAt(data, position + 1) != kStartOfScan) {
        const bool isPadding = byteAt(data, position + 1) == kMarker;
        position +=
            isPadding ? 1 : 2 + (byteAt(data, position + 2) << 8) + byteAt(data, position + 3);
    }
    return data.indexOf("\xFF\xD9", position) >= 0;
}

} // namespace

std::optional<QString> contentTypeForImageData(const QByteArray &data) {
    switch (byteAt(data, 0)) {
    case 0xFF:
        return "image/jpeg";
    case 0x89:
        return "image/png";
    case 'G':
        return "image/gif";
    case 'I':
    case 'M':
        return "image/tiff";
    }
    if (data.startsWith("RIFF") && data.mid(8, 4) == "WEBP")
        return "image/webp";
    return std::nullopt;
}

bool dataHasPNGSignature(const QByteArray &data) {
    return data.startsWith("\x89PNG\r\n\x1A\n");
}

std::optional<QList<float>> gifFrameDurations(const QByteArray &data) {
    constexpr int kExtension = 0x21;
    constexpr int kGraphicControl = 0xF9;
    constexpr int kFrame = 0x2C;
    QList<float> durations;
    float delay = 0;
    qsizetype position = 13 + gifPaletteSize(byteAt(data, 10));
    while (position < data.size()) {
        const int block = byteAt(data, position);
        if (block == kExtension) {
            if (byteAt(data, position + 1) == kGraphicControl)
                delay = float(byteAt(data, position + 4) | byteAt(data, position + 5) << 8) / 100;
            position = afterGifSubBlocks(data, position + 2);
        } else if (block == kFrame) {
            durations.append(delay < 0.011f ? 0.1f : delay);
            delay = 0;
            position += 11 + gifPaletteSize(byteAt(data, position + 9));
            position = afterGifSubBlocks(data, position);
        } else {
            break;
        }
    }
    // The trailer is not asked for: many encoders leave it out.
    return position <= data.size() ? std::optional(durations) : std::nullopt;
}

bool isCutShort(const QByteArray &data) {
    if (data.startsWith("\xFF\xD8"))
        return !jpegHasEnd(data);
    if (data.startsWith("GIF"))
        return !gifFrameDurations(data);
    if (data.startsWith("BM"))
        return data.size() < 6 || data.size() < qFromLittleEndian<quint32>(data.constData() + 2);
    return platform::isDamagedPng(data);
}

float frameDurationAtIndex(qsizetype index, const QByteArray &source) {
    constexpr float kDefault = 0.1F;
    const std::optional<QList<float>> durations = gifFrameDurations(source);
    return durations ? durations->value(index, kDefault) : kDefault;
}

} // namespace webimage
