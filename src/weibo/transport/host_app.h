#pragma once

#include "weibo/transport/fields.h"

namespace weibo {

/// An application that uses the client, as the Weibo application gets to know it.
struct WeiboHostApp {
    Text name;
    Text appKey;
    Text bundleID;
    std::optional<QByteArray> iconData;
    Text aid;

    /// The running application. Any thread.
    static WeiboHostApp currentApp();

    static QString callbackSchemePrefix() { return QStringLiteral("wb"); }
    static QString callbackSchemeWithAppKey(const QString &appKey);
    QString callbackScheme() const;
    bool isAppInstalled() const;

    static QVariantMap dictionaryWithApp(WeiboHostApp app);
    static WeiboHostApp appWithDictionary(const QVariantMap &dictionary);

    /// By key and bundle identifier alone.
    bool operator==(const WeiboHostApp &other) const;
};

} // namespace weibo
