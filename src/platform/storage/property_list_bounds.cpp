#include "platform/storage/property_list_bounds.h"

#include <QXmlStreamReader>

#include <optional>

namespace platform {
namespace {

/// Walks a binary property list as a reader would unfold it, building nothing.
class BinaryWalk {
public:
    explicit BinaryWalk(const QByteArray &bytes) : m_bytes(bytes), m_size(bytes.size()) {}

    bool isBounded() {
        constexpr quint64 kTrailerSize = 32;
        if (m_size < kTrailerSize + 8)
            return false;
        const quint64 trailer = m_size - kTrailerSize;
        m_offsetWidth = *number(trailer + 6, 1);
        m_referenceWidth = *number(trailer + 7, 1);
        m_objectCount = *number(trailer + 8, 8);
        m_offsetTable = *number(trailer + 24, 8);
        // Writers store equal values once, so an honest list unfolds too, within reason.
        m_budget = std::min<quint64>(m_size * 200, 512 << 20) + (32 << 20);
        return m_objectCount <= m_size && m_offsetTable <= m_size &&
               visit(*number(trailer + 16, 8), 0);
    }

private:
    std::optional<quint64> number(quint64 position, quint64 width) const {
        if (width == 0 || width > 8 || position > m_size || width > m_size - position)
            return std::nullopt;
        quint64 value = 0;
        for (quint64 i = 0; i < width; ++i)
            value = value << 8 | quint8(m_bytes[qsizetype(position + i)]);
        return value;
    }

    bool spend(quint64 bytes) {
        if (bytes > m_budget)
            return false;
        m_budget -= bytes;
        return true;
    }

    /// The length in the marker at `position`, which is moved on to the content.
    std::optional<quint64> length(quint64 &position) const {
        const quint64 brief = *number(position++, 1) & 0xF;
        if (brief != 0xF)
            return brief;
        const auto marker = number(position++, 1);
        if (!marker)
            return std::nullopt;
        const quint64 width = quint64(1) << (*marker & 0xF);
        return number(std::exchange(position, position + width), width);
    }

    bool hasZero(quint64 position, quint64 count, quint64 width) const {
        for (quint64 i = 0; i < count; ++i) {
            if (number(position + i * width, width).value_or(0) == 0)
                return true;
        }
        return false;
    }

    bool visit(quint64 object, int depth, bool isKey = false) {
        enum Kind { Data = 4, Ascii = 5, Utf16 = 6, Array = 0xA, Set = 0xC, Dictionary = 0xD };
        constexpr quint64 kBytesPerNode = 160;
        if (object >= m_objectCount || depth > kMaxPropertyListDepth || !spend(kBytesPerNode))
            return false;
        const auto start = number(m_offsetTable + object * m_offsetWidth, m_offsetWidth);
        const auto marker = start ? number(*start, 1) : std::nullopt;
        if (!marker)
            return false;

        const quint64 kind = *marker >> 4;
        const bool isLeaf = kind == Data || kind == Ascii || kind == Utf16;
        if (!isLeaf && kind != Array && kind != Set && kind != Dictionary)
            return true;
        quint64 position = *start;
        const auto count = length(position);
        if (!count || *count > m_size)
            return false;
        if (isLeaf)
            return spend(*count) && !(isKey && hasZero(position, *count, kind == Utf16 ? 2 : 1));

        const quint64 references = kind == Dictionary ? *count * 2 : *count;
        for (quint64 i = 0; i < references; ++i) {
            const auto child = number(position + i * m_referenceWidth, m_referenceWidth);
            if (!child || !visit(*child, depth + 1, kind == Dictionary && i < *count))
                return false;
        }
        return true;
    }

    const QByteArray &m_bytes;
    const quint64 m_size;
    quint64 m_offsetWidth = 0;
    quint64 m_referenceWidth = 0;
    quint64 m_objectCount = 0;
    quint64 m_offsetTable = 0;
    quint64 m_budget = 0;
};

} // namespace

bool isBoundedBinaryPropertyList(const QByteArray &bytes) {
    return BinaryWalk(bytes).isBounded();
}

bool isBoundedXmlPropertyList(const QByteArray &bytes) {
    if (bytes.contains('\0'))
        return false;
    // libplist's stack bears this many even if all are nested. Counting comes first because Qt's
    // reader refuses the control characters that libplist writes as they are.
    constexpr qsizetype kHarmlessContainers = 20'000;
    if (bytes.count("<array") + bytes.count("<dict") <= kHarmlessContainers)
        return true;
    QXmlStreamReader reader(bytes);
    for (int depth = 0; !reader.atEnd() && depth <= kMaxPropertyListDepth;) {
        reader.readNext();
        depth += int(reader.isStartElement()) - int(reader.isEndElement());
    }
    return reader.atEnd() && !reader.hasError();
}

} // namespace platform
