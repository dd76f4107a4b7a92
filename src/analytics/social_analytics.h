#pragma once

#include "platform/error.h"

#include <QObject>

#include <functional>
#include <optional>

namespace analytics {

/// One shared post.
struct AnalyticsSocialWeibo {
    /// Logs that the platform's name is missing, if it is.
    explicit AnalyticsSocialWeibo(QString platformType, QString weiboId = {}, QString usid = {},
                                  QVariantMap param = {});

    QString platformType;
    /// The post's id and the user's on that platform.
    QString weiboId;
    QString userId;
    QVariantMap param;

    QString description() const;
};

/// Tells the share-statistics service what was shared where. Two reports are sent at a time, and
/// the others wait their turn. Main thread.
struct AnalyticsSocialAnalytics {
    /// The parsed reply, which is invalid if it is not JSON. A status outside 2xx is an error.
    using Completion = std::function<void(platform::Result<QVariant>)>;

    /// Without posts or without a key it only logs. Otherwise it calls `completion` once, later,
    /// unless `context` is given and gone by then.
    static void postWeiboCounts(const QList<AnalyticsSocialWeibo> &weibos, const QString &appKey,
                                const std::optional<QString> &topic = {},
                                QObject *context = nullptr, Completion completion = {});
    /// The report itself, from its parts: the platforms, with the user's and the post's id on each
    /// in the same order, and a form body or none. The key is not checked here.
    static void postPlatform(const QStringList &platforms, const QString &appKey,
                             const QStringList &users, const QStringList &weiboIds,
                             const std::optional<QString> &topic = {},
                             const QByteArray &paramData = {}, QObject *context = nullptr,
                             Completion completion = {});

    /// The texts joined by commas, as the service takes a list.
    static QString convertArrayToString(const QStringList &texts) { return texts.join(','); }
};

} // namespace analytics
