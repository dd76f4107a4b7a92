#include "platform/storage/property_list_bulk.h"

#include "platform/random.h"

#include <QtEndian>

#include <sys/mman.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr qsizetype kBulkFrom = 64 << 10;
/// The longest data whose header is a single byte.
constexpr qsizetype kTokenSize = 14;
/// Data, and then its length as an integer of four bytes.
constexpr QByteArrayView kBulkHeader = "\x4F\x12";

// The trailer, and where its fields lie.
constexpr qsizetype kTrailerSize = 32;
constexpr qsizetype kOffsetWidthAt = 6;
constexpr qsizetype kTableOffsetAt = 24;

quint64 readNumber(QByteArrayView bytes) {
    quint64 number = 0;
    for (const char byte : bytes)
        number = number << 8 | quint8(byte);
    return number;
}

template <typename Number>
void appendNumber(QByteArray &bytes, Number number) {
    const Number big = qToBigEndian(number);
    bytes.append(reinterpret_cast<const char *>(&big), sizeof big);
}

// Faulting fresh memory in page by page costs several times the copy that fills it.
void reserveInHugePages(QByteArray &bytes, qsizetype size) {
    bytes.reserve(size);
    void *start = bytes.data();
    auto length = size_t(size);
    if (std::align(getpagesize(), 1, start, length))
        madvise(start, length, MADV_HUGEPAGE);
}

} // namespace

QByteArray BulkData::standIn(const QByteArray &bytes) {
    if (bytes.size() < kBulkFrom)
        return bytes;
    m_entries.append({randomBytes(kTokenSize), bytes});
    return m_entries.last().token;
}

// Objects are found only through the table of offsets, so the data can follow all the others.
QByteArrayList BulkData::restore(QByteArray written) const {
    if (m_entries.isEmpty())
        return {written};
    QByteArray trailer = written.last(kTrailerSize);
    const qsizetype width = trailer.at(kOffsetWidthAt);
    const auto table = qsizetype(readNumber(trailer.sliced(kTableOffsetAt)));
    QList<quint32> offsets;
    for (qsizetype at = table; at < written.size() - kTrailerSize; at += width)
        offsets.append(quint32(readNumber(QByteArrayView(written).sliced(at, width))));

    written.truncate(table);
    QByteArrayList chunks;
    qsizetype end = table;
    for (const auto &[token, bytes] : m_entries) {
        const qsizetype at = written.indexOf(token);
        // Blanked, so that equal values still make equal files.
        std::fill_n(written.begin() + at, kTokenSize, '\0');
        std::ranges::replace(offsets, quint32(at - 1), quint32(end));
        QByteArray header = kBulkHeader.toByteArray();
        appendNumber(header, quint32(bytes.size()));
        chunks << header << bytes;
        end += header.size() + bytes.size();
    }

    trailer[kOffsetWidthAt] = sizeof(quint32);
    trailer.truncate(kTableOffsetAt);
    appendNumber(trailer, quint64(end));
    QByteArray newTable;
    for (const quint32 offset : std::as_const(offsets))
        appendNumber(newTable, offset);
    return QByteArrayList{written} << chunks << newTable + trailer;
}

QByteArray BulkData::join(const QByteArrayList &chunks) {
    if (chunks.size() == 1)
        return chunks.first();
    qsizetype size = 0;
    for (const QByteArray &chunk : chunks)
        size += chunk.size();
    QByteArray whole;
    reserveInHugePages(whole, size);
    for (const QByteArray &chunk : chunks)
        whole.append(QByteArrayView(chunk));
    return whole;
}

} // namespace platform
