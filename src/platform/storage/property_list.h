#pragma once

#include "platform/error.h"
#include "platform/storage/files.h"

#include <optional>

/// Property lists. Their values are `QString`, `QByteArray`, `bool`, `qint64`,
/// `double`, `QDateTime`, `Uid`, `QVariantList` and `QVariantMap`; writing also takes the
/// narrower numbers and `QStringList`. Any thread.
namespace platform {

/// A reference inside a keyed archive.
struct Uid {
    quint64 index = 0;
    bool operator==(const Uid &) const = default;
};

enum class PropertyListFormat { Binary, Xml };

/// Reads either format. Nothing for bytes that are damaged, cyclic, nested too deeply or that
/// unfold into far more than they are.
std::optional<QVariant> parsePropertyList(const QByteArray &bytes);

/// Nothing if the value holds anything that a property list cannot, such as a null.
std::optional<QByteArray>
serializePropertyList(const QVariant &value,
                      PropertyListFormat format = PropertyListFormat::Binary);

/// Nothing for a missing file. One that is damaged, or whose root is not of the type `root`, is
/// moved aside and reads as missing.
std::optional<QVariant> readPropertyList(const QString &path, QMetaType::Type root);

/// Replaces the file atomically.
[[nodiscard]] Result<void> writePropertyList(const QString &path, const QVariant &value,
                                             PropertyListFormat format = PropertyListFormat::Binary,
                                             Durability durability = Durability::Synced);

} // namespace platform

Q_DECLARE_METATYPE(platform::Uid)
