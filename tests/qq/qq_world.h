#pragma once

#include "platform/clock.h"
#include "platform/net/url_opening.h"
#include "platform/storage/keyed_archive.h"
#include "platform/storage/pasteboard.h"
#include "qq/login/qq_oauth.h"
#include "support/companion.h"
#include "support/environment.h"
#include "support/loopback_service.h"

#include <gtest/gtest.h>

namespace qq {

using platform::Pasteboard;
using platform::RawUrl;
using support::waitUntil;
using Request = support::LoopbackService::Request;

inline const QString kAppId = "1104937162";
inline const QString kStatisticsPath = "/cgi-bin/appstage/mstats_report";
/// The schemes of a QQ that can do everything.
inline const QStringList kCurrentQQ{"mqq",
                                    "mqqapi",
                                    "mqqOpensdkSSoLogin",
                                    "mqqopensdkapiV2",
                                    "mqqwpa",
                                    "mqqapiwallet",
                                    "mqqopensdkfriend",
                                    "mqqgamebindinggroup",
                                    "mqqopensdkdataline",
                                    "mqqopensdkgrouptribeshare"};

/// The items of a query as they were written.
Query rawQuery(const QString &url);
/// The entries of `query` under the names that `expected` has, for comparing with it.
Query restrictedTo(const Query &expected, const Query &query);
QByteArray png(QSize size, QColor colour = Qt::red);
/// The dictionary archived under `type`.
QVariantMap dictionaryOn(const Pasteboard &board, const QString &type);

/// A stand-in QQ application, one loopback server for all of QQ's hosts, a frozen clock, and a
/// session delegate that writes down what it is told.
class QQWorld : public testing::Test {
protected:
    QQWorld();

    QQOAuth &makeSession();
    /// A session with the token "TOKEN" and the open id "OPENID".
    QQOAuth &loggedInSession();
    /// The first request for `path` whose path and query hold `text`; an empty one if none comes.
    Request awaitRequest(const QString &path, const QString &text = {});
    [[nodiscard]] bool awaitEvents(qsizetype count);

    support::LogCapture log;
    support::LoopbackService server;
    support::Companion qqApp{kCurrentQQ};
    const std::shared_ptr<TencentSessionDelegate> delegate;
    /// "login", "cancelled", "failed", "no network", "updated", "update failed N", "logout", and
    /// the names of dialogs.
    QStringList events;
    QList<APIResponse> responses;
    std::unique_ptr<QQOAuth> session;
};

} // namespace qq
