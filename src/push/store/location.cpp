#include "push/store/location.h"

#include "platform/data/text.h"
#include "platform/storage/keyed_archive.h"

#include <cmath>

namespace push {
namespace {

const QString kClassName = "Location";

constexpr std::pair<const char *, double Location::*> kMembers[] = {
    {"latitude", &Location::latitude},
    {"longitude", &Location::longitude},
    {"timestamp", &Location::timestamp}};

} // namespace

std::optional<Location> Location::fromArchive(const QByteArray &bytes) {
    const auto root = platform::unarchive(bytes, {kClassName})
                          .value_or(QVariant())
                          .value<platform::ArchivedObject>();
    Location location;
    for (const auto &[key, member] : kMembers) {
        if (!platform::isNumber(root.value(key)))
            return std::nullopt;
        location.*member = root.value(key).toDouble();
    }
    return location;
}

QByteArray Location::toArchive() const {
    platform::ArchivedObject root{.classes = {kClassName}};
    for (const auto &[key, member] : kMembers)
        root.scalars.insert(key, this->*member);
    return platform::archive(QVariant::fromValue(root)).value_or(QByteArray());
}

bool Location::isFinite() const {
    return std::isfinite(latitude) && std::isfinite(longitude) && std::isfinite(timestamp);
}

} // namespace push
