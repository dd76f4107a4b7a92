#pragma once

#include <QByteArray>
#include <QString>

#include <plist/plist.h>

namespace support {

/// A keyed archive as the property-list library reads it, so that what a test concludes from its
/// bytes owes nothing to the application's own reader.
class PlainArchive {
public:
    explicit PlainArchive(const QByteArray &bytes);
    ~PlainArchive();
    PlainArchive(const PlainArchive &) = delete;
    PlainArchive &operator=(const PlainArchive &) = delete;

    /// The root object; null if the bytes are no archive.
    plist_t root() const;
    /// The object that `node` refers to, when it is a reference; otherwise `node` itself.
    plist_t object(plist_t node) const;
    /// The text of a string node; empty for any other.
    static QString text(plist_t node);

private:
    plist_t m_top = nullptr;
};

} // namespace support
