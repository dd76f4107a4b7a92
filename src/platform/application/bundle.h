#pragma once

#include <QStringList>
#include <QVariantMap>

namespace platform {

/// A named group of the URL schemes on which the application is called back.
struct UrlType {
    QString name;
    QStringList schemes;
};

/// What the application says of itself. An empty field is an absent one.
struct Bundle {
    QString identifier;
    QString name;
    QString displayName;
    /// The version that users see, and that of the build.
    QString shortVersion;
    QString version;
    /// Picture names, smallest first.
    QStringList iconFiles;
    QList<UrlType> urlTypes;
    /// Entries that only one client reads.
    QVariantMap extras;

    QStringList urlSchemes() const;
};

/// Any thread. The URL types follow the ids in the settings.
Bundle mainBundle();

/// For tests, and for other hosts of the libraries.
void setMainBundle(const Bundle &bundle);

} // namespace platform
