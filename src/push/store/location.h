#pragma once

#include <QByteArray>

#include <optional>

namespace push {

struct Location {
    /// In degrees.
    double latitude = 0;
    double longitude = 0;
    /// When the device was there, in seconds since 1970.
    double timestamp = 0;

    /// Nothing for a damaged archive.
    static std::optional<Location> fromArchive(const QByteArray &bytes);
    QByteArray toArchive() const;

    /// Whether JSON can carry its numbers.
    bool isFinite() const;

    bool operator==(const Location &) const = default;
};

} // namespace push
