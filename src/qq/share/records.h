#pragma once

#include "qq/core/values.h"

#include <QMap>

/// The records on the list pasteboards. Reading gives nothing for a value of another class, and an
/// empty record for an unknown version.
namespace qq {

/// What QQ knows of an application that has registered with it.
struct QQPluginMetadata {
    int ApiVersion = 1;
    Text scheme;
    Text displayName;
    Text bundleIdentifier;
    Text version;
    /// Bytes by file name.
    QMap<QString, QByteArray> iconFiles;

    QString description() const;

    QVariant archived() const;
    static std::optional<QQPluginMetadata> fromArchived(const QVariant &value);

    bool operator==(const QQPluginMetadata &) const = default;
};

struct QQApiAdItem {
    Text title;
    Text description;
    Bytes imageData;
    Url target;

    QVariant archived() const;
    static std::optional<QQApiAdItem> fromArchived(const QVariant &value);

    bool operator==(const QQApiAdItem &) const = default;
};

} // namespace qq
