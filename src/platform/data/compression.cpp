#include "platform/data/compression.h"

#include <array>

#define ZLIB_CONST
#include <zlib.h>

namespace platform {
namespace {

// zlib takes the choice of wrapper in its window size.
constexpr int kZlibWrapper = MAX_WBITS;
constexpr int kGzipWrapper = MAX_WBITS + 16;
constexpr int kEitherWrapper = MAX_WBITS + 32;

z_stream streamOver(const QByteArray &bytes) {
    return {.next_in = reinterpret_cast<const Bytef *>(bytes.constData()),
            .avail_in = uInt(bytes.size())};
}

QByteArray deflated(const QByteArray &bytes, int level, int wrapper) {
    constexpr int kMemoryLevel = 8;
    z_stream stream = streamOver(bytes);
    if (deflateInit2(&stream, level, Z_DEFLATED, wrapper, kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    QByteArray packed(qsizetype(deflateBound(&stream, stream.avail_in)), Qt::Uninitialized);
    stream.next_out = reinterpret_cast<Bytef *>(packed.data());
    stream.avail_out = uInt(packed.size());
    deflate(&stream, Z_FINISH);
    packed.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return packed;
}

} // namespace

QByteArray gzip(const QByteArray &bytes, int level) {
    return deflated(bytes, level, kGzipWrapper);
}

QByteArray zlibCompress(const QByteArray &bytes, int level) {
    return deflated(bytes, level, kZlibWrapper);
}

std::optional<QByteArray> decompress(const QByteArray &bytes, qsizetype maxBytes) {
    z_stream stream = streamOver(bytes);
    if (inflateInit2(&stream, kEitherWrapper) != Z_OK)
        return std::nullopt;
    QByteArray plain;
    std::array<char, 1 << 15> chunk;
    int status = Z_OK;
    while (status == Z_OK && plain.size() <= maxBytes) {
        stream.next_out = reinterpret_cast<Bytef *>(chunk.data());
        stream.avail_out = chunk.size();
        status = inflate(&stream, Z_NO_FLUSH);
        plain.append(chunk.data(), qsizetype(chunk.size() - stream.avail_out));
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END || plain.size() > maxBytes)
        return std::nullopt;
    return plain;
}

} // namespace platform
