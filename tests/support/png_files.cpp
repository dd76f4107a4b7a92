#include "support/png_files.h"

#include <QtEndian>

#include <zlib.h>

#include <vector>

namespace support {
namespace {

void appendChunk(QByteArray &file, const char *type, QByteArrayView data) {
    QByteArray chunk(type, 4);
    chunk += data;
    char length[4], checksum[4];
    qToBigEndian(quint32(data.size()), length);
    qToBigEndian(
        quint32(crc32(0, reinterpret_cast<const Bytef *>(chunk.constData()), uInt(chunk.size()))),
        checksum);
    file += QByteArrayView(length, 4);
    file += chunk;
    file += QByteArrayView(checksum, 4);
}

/// One row, its filter byte and its zero samples, deflated on its own and flushed so that it
/// refers to nothing before it: the same bytes then stand for every row of the picture.
QByteArray deflatedRow(qsizetype rowBytes) {
    const std::vector<Bytef> row(size_t(rowBytes), 0);
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&stream, uLong(rowBytes))) + 16, '\0');
    stream.next_in = const_cast<Bytef *>(row.data());
    stream.avail_in = uInt(rowBytes);
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FULL_FLUSH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

} // namespace

QByteArray pngOfZeros(int width, int height, PngColours colours) {
    const int channels = colours == PngColours::Grey           ? 1
                         : colours == PngColours::GreyAndAlpha ? 2
                         : colours == PngColours::Rgb          ? 3
                                                               : 4;
    const qsizetype rowBytes = 1 + qsizetype(width) * channels;

    QByteArray file("\x89PNG\r\n\x1A\n", 8);
    char header[13] = {};
    qToBigEndian(quint32(width), header);
    qToBigEndian(quint32(height), header + 4);
    header[8] = 8;
    header[9] = char(colours);
    appendChunk(file, "IHDR", QByteArrayView(header, 13));

    // A zlib stream: its header, each row's block, an empty last block, and the checksum of the
    // rows, which are all zeros.
    const QByteArray row = deflatedRow(rowBytes);
    QByteArray data("\x78\xDA", 2);
    data.reserve(2 + row.size() * height + 6);
    for (int y = 0; y < height; ++y)
        data += row;
    data += QByteArrayView("\x03\x00", 2);
    uLong sum = adler32(0, nullptr, 0);
    const uLong oneRow = adler32(adler32(0, nullptr, 0),
                                 std::vector<Bytef>(size_t(rowBytes), 0).data(), uInt(rowBytes));
    for (int y = 0; y < height; ++y)
        sum = adler32_combine(sum, oneRow, z_off_t(rowBytes));
    char checksum[4];
    qToBigEndian(quint32(sum), checksum);
    data += QByteArrayView(checksum, 4);

    constexpr qsizetype kChunk = 64 << 10;
    for (qsizetype at = 0; at < data.size(); at += kChunk)
        appendChunk(file, "IDAT",
                    QByteArrayView(data).sliced(at, std::min(kChunk, data.size() - at)));
    appendChunk(file, "IEND", {});
    return file;
}

} // namespace support
